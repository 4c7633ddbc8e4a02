#include "engine/input/DeviceInput.h"

#include "engine/input/Input.h"

namespace engine {

DeviceInput::DeviceInput(Input& input) : input_(input), mobile_(input.isMobilePlatform()) {}

void DeviceInput::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowWidth_ = windowWidth > 0 ? windowWidth : 1;
    windowHeight_ = windowHeight > 0 ? windowHeight : 1;
    drawableWidth_ = drawableWidth > 0 ? drawableWidth : 1;
    drawableHeight_ = drawableHeight > 0 ? drawableHeight : 1;
    input_.setScreenSize(drawableWidth_, drawableHeight_);
}

Vec2 DeviceInput::fromWindow(float windowX, float windowY) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {windowX * sx, static_cast<float>(drawableHeight_) - windowY * sy};
}

Vec2 DeviceInput::fromNormalized(float x01, float y01) const {
    return {x01 * static_cast<float>(drawableWidth_), (1 - y01) * static_cast<float>(drawableHeight_)};
}

void DeviceInput::mouseButton(bool down, float windowX, float windowY) {
    mouse_ = fromWindow(windowX, windowY);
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

void DeviceInput::key(Key key, bool down, bool repeat) {
    if (repeat) return;
    const unsigned bit = key == Key::Space ? kSpace : kUp;
    const bool wasHeld = keys_ != 0;
    keys_ = down ? keys_ | bit : keys_ & ~bit;
    if (wasHeld == (keys_ != 0)) return;
    if (down)
        input_.pressKey();
    else
        input_.releaseKey();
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
        input_.setPointer(mouse_);
        input_.cancelMouse();
        // Its touch likewise: ended for the game, cancelled where the UI holds it (no click).
        if (mobile_ && input_.claimedTouch(kPrimaryTouchId)) input_.touchCanceled(kPrimaryTouchId);
        else if (mobile_) input_.touchEnded(kPrimaryTouchId, mouse_);
    }
    if (keys_ != 0) {
        keys_ = 0;
        input_.releaseKey();
    }
    for (int i = 0; i < kSlots; ++i) {
        Finger& f = fingers_[static_cast<std::size_t>(i)];
        if (!f.used) continue;
        input_.touchCanceled(i);
        f.used = false;
    }
}

}  // namespace engine
