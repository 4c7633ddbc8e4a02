#pragma once
// Input state for one frame, in screen pixels with the origin at the bottom-left and y up.
// The backend (or a script, or the built-in player) fills it before World::frame and calls
// endFrame() after it, which drops the "this frame" transitions and ends finished touches.
//
// Three kinds of press: touches, the primary mouse button and the play key (Space or Up on a
// desktop). Touches and the mouse have a place on the screen, so the UI may claim them
// (PointerRouter.h): a claimed press and its end are then the UI's, and the readers of touches
// and of the mouse below no longer see them. The play key has no place and is never the UI's.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A step of the focus through the buttons of an open overlay (a gamepad's D-pad or stick).
enum class FocusStep { None, Up, Down, Left, Right };

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

/// One write into the input by what feeds it (a device, a script, the built-in player, the run),
/// kept by a recording of the run (Input::recordWrites) and made again by Input::apply.
struct InputWrite {
    enum class Kind : char {
        Mobile,       // setMobilePlatform(value != 0)
        Screen,       // setScreenSize(value, height)
        Pointer,      // setPointer(position)
        MouseDown,    // pressMouse(position)
        MouseUp,      // releaseMouse(position)
        MouseCancel,  // cancelMouse()
        TouchBegan,   // touchBegan(value, position): value is the finger
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        KeyDown,
        KeyUp,
        Back,
        Reset,
        FocusStep,   // stepFocus(FocusStep(value))
        FocusClick,  // clickFocus()
    };
    Kind kind = Kind::Reset;
    int value = 0;
    int height = 0;
    Vec2 position;
};

/// Told of every write into the input, in order, as it is made.
class InputWriteSink {
public:
    virtual ~InputWriteSink() = default;
    virtual void written(const InputWrite& write) = 0;
};

class Input {
public:
    static constexpr int kMaxTouches = 10;

    // What the game reads.
    bool isMobilePlatform() const { return mobile_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<std::size_t>(index)]; }
    bool mouseButton(int button) const { return button == 0 && held_ && !mouseClaimed_; }
    bool mouseButtonDown(int button) const { return button == 0 && down_ && !mouseClaimed_; }
    bool mouseButtonUp(int button) const { return button == 0 && up_ && !mouseClaimed_; }
    bool keyHeld() const { return keyHeld_; }
    bool keyDown() const { return keyDown_; }
    bool keyUp() const { return keyUp_; }
    Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    /// The back key (Escape on a desktop) was pressed this frame while captured.
    bool backDown() const { return backDown_; }
    bool backCaptured() const { return backCaptured_; }
    /// While captured (an overlay is up), the back key reaches the game as a back press instead
    /// of ending it. The capture lasts until cleared: endFrame() and reset() leave it alone.
    void setBackCaptured(bool captured) { backCaptured_ = captured; }
    /// While an overlay is up, a gamepad moves a focus through its buttons (PointerRouter.h)
    /// instead of playing: the step asked for this frame, and whether the focused button is to
    /// be clicked.
    FocusStep focusStep() const { return focusStep_; }
    bool focusClick() const { return focusClick_; }

    // What the backend writes.
    void setMobilePlatform(bool mobile) {
        note({InputWrite::Kind::Mobile, mobile ? 1 : 0, 0, {}});
        mobile_ = mobile;
    }
    void setScreenSize(int width, int height) {
        note({InputWrite::Kind::Screen, width, height, {}});
        width_ = width;
        height_ = height;
    }
    void setPointer(Vec2 p) {
        note({InputWrite::Kind::Pointer, 0, 0, p});
        pointer_ = p;
    }
    void pressMouse(Vec2 p);
    void releaseMouse(Vec2 p);
    /// The press ends without acting (focus lost): the game sees its release as usual, but a
    /// press the UI claimed is dropped, so the button under it does not click.
    void cancelMouse();
    /// A finger went down, moved or lifted. Unknown fingers that move or lift are ignored; more
    /// than kMaxTouches fingers at once are ignored too.
    void touchBegan(int fingerId, Vec2 p);
    void touchMoved(int fingerId, Vec2 p);
    void touchEnded(int fingerId, Vec2 p);
    void touchCanceled(int fingerId);
    void pressKey();
    void releaseKey();
    void pressBack() {
        note({InputWrite::Kind::Back, 0, 0, {}});
        backDown_ = true;
    }
    /// Every write from now on goes to sink too, until it is set to null. Only what feeds the
    /// input is told (the writes above), not endFrame() nor what the UI takes.
    void stepFocus(FocusStep step) {
        note({InputWrite::Kind::FocusStep, static_cast<int>(step), 0, {}});
        focusStep_ = step;
    }
    void clickFocus() {
        note({InputWrite::Kind::FocusClick, 0, 0, {}});
        focusClick_ = true;
    }
    void recordWrites(InputWriteSink* sink) { writes_ = sink; }
    /// Makes a recorded write again.
    void apply(const InputWrite& write);

    /// After the frame: Began and Moved become Stationary, Ended and Canceled touches go away,
    /// the mouse transitions, the back press and the focus step and click are cleared.
    void endFrame();
    /// Forget every touch, button and key (focus lost, scene reset).
    void reset();

    // What the UI takes. A claimed touch leaves the touches above; the device still moves and
    // ends it by its finger id. A claimed mouse press reads as no press until the button next
    // goes down.
    void claimTouch(int fingerId);
    /// The claimed touch of that finger, nullptr once it is gone (the frame after its end).
    const Touch* claimedTouch(int fingerId) const;
    /// For what feeds the input: the touch of a finger that is down (not ended or cancelled),
    /// claimed or not; nullptr when there is none.
    const Touch* heldTouch(int fingerId) const;
    void claimMouse() { mouseClaimed_ = held_ || up_; }
    /// The mouse press the UI claimed is held, or went up in this frame.
    bool mouseClaimed() const { return mouseClaimed_; }
    bool claimedMouseUp() const { return mouseClaimed_ && up_; }

private:
    void note(const InputWrite& write) {
        if (writes_) writes_->written(write);
    }
    Touch* findTouch(int fingerId);
    InputWriteSink* writes_ = nullptr;
    std::vector<Touch> touches_, claimed_;
    bool mobile_ = false;
    bool held_ = false, down_ = false, up_ = false, mouseClaimed_ = false;
    bool keyHeld_ = false, keyDown_ = false, keyUp_ = false;
    bool backDown_ = false, backCaptured_ = false;
    FocusStep focusStep_ = FocusStep::None;
    bool focusClick_ = false;
    Vec2 pointer_;
    int width_ = 1080, height_ = 1920;
};

}  // namespace engine
