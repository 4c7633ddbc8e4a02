#pragma once
// What the window's devices did, turned into the engine's input records. The window backend
// hands over plain numbers taken from SDL's events, so this part needs no SDL and tests drive it
// directly.
//
// Coordinates: mouse positions arrive in window coordinates (origin top-left, y down, in the
// window's own units, which high-DPI screens make smaller than pixels); finger positions arrive
// as 0..1 of the window. Both leave here in drawable pixels with the origin at the bottom-left,
// y up: the same pixels as the screen size the game reads.
//
// The left mouse button is the primary button. Space and Up are one play key (Input.h): it goes
// down when the first of them goes down and up when the last of them is let go. A key is no
// pointer: it never presses a place on the screen, so it never reaches the UI. Key repeats are
// ignored.
//
// Gamepads (any number plugged in and out, each by the id the window gives it): the south face
// button (A), the other face buttons, a shoulder, a trigger pressed past half way and D-pad up hold
// the play key like Space, each counted apart, so the key is up only when all of them are. Start
// (or the guide button) is the back key while an overlay captures it, and nothing otherwise: a pad
// never ends the game. While an overlay is up the D-pad and the left stick step the focus through
// its buttons and A clicks the focused one (Input::focusStep, focusClick) instead of playing; a
// press that began as play still lets go of the key when it ends. A pad pulled lets go of what it
// held.
//
// Touches: each finger gets the lowest free touch id (0, 1, ...). The first finger event marks the
// platform as mobile (the game then reads touches instead of the mouse) and it stays so for the
// run. From then on the mouse button also feeds a touch of its own (kPrimaryTouchId), so a real
// mouse keeps working on a touch screen.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class DeviceInput {
public:
    enum class Key { Space, Up };
    /// A gamepad's buttons as the game tells them apart.
    enum class PadButton { A, OtherFace, Shoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Start };
    static constexpr int kPrimaryTouchId = 100;

    /// Starts mobile when the input already says so (a script or the built-in player set it).
    explicit DeviceInput(Input& input);

    /// The window in its own units and the drawable in pixels; the drawable size also becomes
    /// the screen size the game reads.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    void mouseButton(bool down, float windowX, float windowY);  // the left button only
    void mouseMoved(float windowX, float windowY);
    void key(Key key, bool down, bool repeat);
    /// Escape went down: a back press when the game captures it (an overlay is up), else true,
    /// which asks the window to end the game.
    bool escape();
    void fingerDown(std::int64_t fingerId, float x01, float y01);
    void fingerMoved(std::int64_t fingerId, float x01, float y01);
    void fingerUp(std::int64_t fingerId, float x01, float y01);

    void padButton(int pad, PadButton button, bool down);
    /// A trigger (0 left, 1 right) pressed 0..1.
    void padTrigger(int pad, int trigger, float pressed);
    /// The left stick, each axis -1..1 with y down (as the pads report it).
    void padStick(int pad, float x, float y);
    void padRemoved(int pad);

    /// Focus went away: what is held is let go now, as its release will never arrive. Touches
    /// are cancelled.
    void releaseAll();

    /// The mouse button or a play key (or pad button) is held.
    bool primaryHeld() const { return mouseHeld_ || playHeld(); }
    /// Drawable pixels, bottom-left origin.
    Vec2 fromWindow(float windowX, float windowY) const;
    Vec2 fromNormalized(float x01, float y01) const;

private:
    enum KeyBit : unsigned { kSpace = 1, kUp = 2 };
    int slotOf(std::int64_t fingerId) const;
    struct Pad;
    Pad* padOf(int pad, bool add);
    bool playHeld() const;
    /// Sets or clears play-holding bits (of the keys or a pad), pressing or releasing the play
    /// key when the whole goes from up to held or back.
    void holdPlay(unsigned& bits, unsigned bit, bool down);

    Input& input_;
    int windowWidth_ = 1, windowHeight_ = 1, drawableWidth_ = 1, drawableHeight_ = 1;
    bool mouseHeld_ = false;
    unsigned keys_ = 0;  // KeyBits held
    Vec2 mouse_;
    bool mobile_ = false;

    static constexpr int kSlots = 10;
    struct Finger {
        bool used = false;
        std::int64_t id = 0;
    };
    std::array<Finger, kSlots> fingers_{};

    static constexpr int kPads = 8;
    struct Pad {
        bool used = false;
        int id = 0;
        unsigned play = 0;  // bits of the PadButtons, then the triggers, holding the play key
        FocusStep stick = FocusStep::None;
    };
    std::array<Pad, kPads> pads_{};
};

}  // namespace engine
