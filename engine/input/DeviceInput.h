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
// Touches: each finger gets the lowest free touch id (0, 1, ...). The first finger event marks the
// platform as mobile (the game then reads touches instead of the mouse) and it stays so for the
// run. From then on the mouse button also feeds a touch of its own (kPrimaryTouchId), so a real
// mouse keeps working on a touch screen.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Input;

class DeviceInput {
public:
    enum class Key { Space, Up };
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

    /// Focus went away: what is held is let go now, as its release will never arrive. Touches
    /// are cancelled.
    void releaseAll();

    /// The mouse button or a play key is held.
    bool primaryHeld() const { return mouseHeld_ || keys_ != 0; }
    /// Drawable pixels, bottom-left origin.
    Vec2 fromWindow(float windowX, float windowY) const;
    Vec2 fromNormalized(float x01, float y01) const;

private:
    enum KeyBit : unsigned { kSpace = 1, kUp = 2 };
    int slotOf(std::int64_t fingerId) const;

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
};

}  // namespace engine
