/*
 * Translates raw window, finger and gamepad events into calls on an Input, keeping enough state to
 * tell a real change from a repeat. Positions go through fromWindow or fromNormalized, which rely
 * on the sizes last given to setSizes. Keys, pad buttons and triggers meet in holdPlay, which
 * drives one shared play key, while fingers are mapped to slot numbers that serve as touch ids.
 * The Input's back capture decides whether a pad press steers an overlay or plays.
 */
#include "engine/input/DeviceInput.h"

#include "engine/input/Input.h"

namespace engine {

DeviceInput::DeviceInput(Input& input) : input_(input), mobile_(input.isMobilePlatform()) {}

void DeviceInput::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    // Sizes of zero or less become 1, so fromWindow never divides by zero.
    windowWidth_ = windowWidth > 0 ? windowWidth : 1;
    windowHeight_ = windowHeight > 0 ? windowHeight : 1;
    drawableWidth_ = drawableWidth > 0 ? drawableWidth : 1;
    drawableHeight_ = drawableHeight > 0 ? drawableHeight : 1;
    input_.setScreenSize(drawableWidth_, drawableHeight_);
}

Vec2 DeviceInput::fromWindow(float windowX, float windowY) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    // With a 400x800 window and an 800x1600 drawable both scales are 2, so window point (100, 200)
    // becomes (200, 1600 - 400) = (200, 1200).
    return {windowX * sx, static_cast<float>(drawableHeight_) - windowY * sy};
}

Vec2 DeviceInput::fromNormalized(float x01, float y01) const {
    return {x01 * static_cast<float>(drawableWidth_), (1 - y01) * static_cast<float>(drawableHeight_)};
}

void DeviceInput::mouseButton(bool down, float windowX, float windowY) {
    mouse_ = fromWindow(windowX, windowY);
    // A repeated state only refreshes the stored position; passing it on would begin or end the
    // mouse's touch twice.
    if (down == mouseHeld_) return;
    mouseHeld_ = down;
    if (down) {
        input_.pressMouse(mouse_);
        if (mobile_) input_.touchBegan(kPrimaryTouchId, mouse_);
    } else {
        input_.releaseMouse(mouse_);
        if (mobile_) input_.touchEnded(kPrimaryTouchId, mouse_);
    }
}

void DeviceInput::mouseMoved(float windowX, float windowY) {
    mouse_ = fromWindow(windowX, windowY);
    input_.setPointer(mouse_);
    if (mobile_ && mouseHeld_) input_.touchMoved(kPrimaryTouchId, mouse_);
}

bool DeviceInput::playHeld() const {
    if (keys_ != 0) return true;
    for (const Pad& p : pads_)
        if (p.used && p.play != 0) return true;
    return false;
}

void DeviceInput::holdPlay(unsigned& bits, unsigned bit, bool down) {
    // bits must be keys_ or a used pad's play field, because playHeld reads those members before
    // and after the change. With Space held, pressing Up leaves both readings true and nothing is
    // sent; the release goes out only when the last bit clears.
    const bool wasHeld = playHeld();
    bits = down ? bits | bit : bits & ~bit;
    if (wasHeld == playHeld()) return;
    if (down)
        input_.pressKey();
    else
        input_.releaseKey();
}

void DeviceInput::key(Key key, bool down, bool repeat) {
    if (repeat) return;
    holdPlay(keys_, key == Key::Space ? kSpace : kUp, down);
}

DeviceInput::Pad* DeviceInput::padOf(int pad, bool add) {
    for (Pad& p : pads_)
        if (p.used && p.id == pad) return &p;
    if (!add) return nullptr;
    for (Pad& p : pads_)
        if (!p.used) {
            p = {true, pad, 0, FocusStep::None};
            return &p;
        }
    return nullptr;  // more pads than slots: the extra ones are not followed
}

void DeviceInput::padButton(int pad, PadButton button, bool down) {
    // Only a press may take a slot; a release from an unknown pad finds nothing and is dropped.
    Pad* p = padOf(pad, down);
    if (!p) return;
    const unsigned bit = 1u << static_cast<unsigned>(button);
    if (!down) {
        // The stored bit decides here, not the present overlay state: a press that went to an
        // overlay left no bit and releases nothing.
        if (p->play & bit) holdPlay(p->play, bit, false);
        return;
    }
    if (p->play & bit) return;  // a repeat
    const bool overlay = input_.backCaptured();
    switch (button) {
        case PadButton::Start:
            if (overlay) input_.pressBack();
            return;
        case PadButton::DpadDown:
        case PadButton::DpadLeft:
        case PadButton::DpadRight:
            if (overlay)
                input_.stepFocus(button == PadButton::DpadDown   ? FocusStep::Down
                                 : button == PadButton::DpadLeft ? FocusStep::Left
                                                                 : FocusStep::Right);
            return;
        case PadButton::DpadUp:
            if (overlay) return input_.stepFocus(FocusStep::Up);
            break;
        case PadButton::A:
            if (overlay) return input_.clickFocus();
            break;
        case PadButton::OtherFace:
        case PadButton::Shoulder:
            break;
    }
    holdPlay(p->play, bit, true);
}

void DeviceInput::padTrigger(int pad, int trigger, float pressed) {
    // Held past half way, let go below a quarter: a trigger resting near the middle does not
    // flicker the key.
    const unsigned bit = 1u << (8u + static_cast<unsigned>(trigger & 1));
    Pad* p = padOf(pad, pressed > 0.5f);
    if (!p) return;
    // Triggers use bits 8 and 9, above the PadButton bits 0 to 7. From 0.25 to 0.5 neither test
    // passes and the bit keeps its state.
    if (pressed > 0.5f && !(p->play & bit)) holdPlay(p->play, bit, true);
    if (pressed < 0.25f && (p->play & bit)) holdPlay(p->play, bit, false);
}

void DeviceInput::padStick(int pad, float x, float y) {
    // The stick steps once when pushed past half way along its main axis, and again only after it
    // came back within a third of the centre or turned to another direction.
    const float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    FocusStep step = FocusStep::None;
    if (ax > 0.5f || ay > 0.5f)
        step = ax > ay ? (x < 0 ? FocusStep::Left : FocusStep::Right) : (y < 0 ? FocusStep::Up : FocusStep::Down);
    Pad* p = padOf(pad, step != FocusStep::None);
    if (!p) return;
    if (step == FocusStep::None) {
        // At 0.4 the stick is neither pushed nor centred, so the last direction stays and a wobble
        // around 0.5 does not step twice.
        if (ax < 0.33f && ay < 0.33f) p->stick = FocusStep::None;
        return;
    }
    if (step == p->stick) return;
    // Stored even with no overlay up, so a stick already held when one opens does not step until
    // it recentres or turns.
    p->stick = step;
    if (input_.backCaptured()) input_.stepFocus(step);
}

void DeviceInput::padRemoved(int pad) {
    Pad* p = padOf(pad, false);
    if (!p) return;
    // Clears all of the pad's bits at once, releasing the play key only if nothing else holds it.
    // This must come before the slot is freed, since playHeld skips unused pads and would see no
    // change.
    holdPlay(p->play, ~0u, false);
    p->used = false;
}

bool DeviceInput::escape() {
    if (!input_.backCaptured()) return true;
    input_.pressBack();
    return false;
}

int DeviceInput::slotOf(std::int64_t fingerId) const {
    for (int i = 0; i < kSlots; ++i)
        if (fingers_[static_cast<std::size_t>(i)].used && fingers_[static_cast<std::size_t>(i)].id == fingerId)
            return i;
    return -1;
}

void DeviceInput::fingerDown(std::int64_t fingerId, float x01, float y01) {
    if (!mobile_) {
        mobile_ = true;
        input_.setMobilePlatform(true);
    }
    if (slotOf(fingerId) >= 0) return;
    for (int i = 0; i < kSlots; ++i) {
        Finger& f = fingers_[static_cast<std::size_t>(i)];
        if (f.used) continue;
        f = {true, fingerId};
        // The slot index becomes the touch id, 0 to 9, which cannot collide with kPrimaryTouchId
        // (100).
        input_.touchBegan(i, fromNormalized(x01, y01));
        return;
    }
    // More fingers than slots: the extra ones are not followed.
}

void DeviceInput::fingerMoved(std::int64_t fingerId, float x01, float y01) {
    const int slot = slotOf(fingerId);
    if (slot >= 0) input_.touchMoved(slot, fromNormalized(x01, y01));
}

void DeviceInput::fingerUp(std::int64_t fingerId, float x01, float y01) {
    const int slot = slotOf(fingerId);
    if (slot < 0) return;
    input_.touchEnded(slot, fromNormalized(x01, y01));
    fingers_[static_cast<std::size_t>(slot)].used = false;
}

void DeviceInput::releaseAll() {
    if (mouseHeld_) {
        mouseHeld_ = false;
        // cancelMouse releases at the Input's own pointer, so that is first brought to the last
        // known position.
        input_.setPointer(mouse_);
        input_.cancelMouse();
        // Its touch likewise: ended for the game, cancelled where the UI holds it (no click).
        if (mobile_ && input_.claimedTouch(kPrimaryTouchId))
            input_.touchCanceled(kPrimaryTouchId);
        else if (mobile_)
            input_.touchEnded(kPrimaryTouchId, mouse_);
    }
    // Read before the bits are cleared, so one release is sent however many keys and pads were
    // holding.
    const bool played = playHeld();
    keys_ = 0;
    for (Pad& p : pads_) {
        p.play = 0;
        p.stick = FocusStep::None;
    }
    if (played) input_.releaseKey();
    for (int i = 0; i < kSlots; ++i) {
        Finger& f = fingers_[static_cast<std::size_t>(i)];
        if (!f.used) continue;
        input_.touchCanceled(i);
        f.used = false;
    }
}

}  // namespace engine
