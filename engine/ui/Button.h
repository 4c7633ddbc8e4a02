#pragma once
// A UI button: click listeners and an interactable flag. Its look is the Image on the same object
// and its geometry the RectTransform there; presses reach it through uiHitTest (UiSystem.h). It
// clicks when a press that began on it is let go over it (PointerRouter.h); while such a press is
// held over it, it is pressed and draws darker (kUiPressedShade).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Image;

/// An ordered list of click listeners. Listeners added or removed during a click take effect
/// from the next click.
class ClickEvent {
public:
    void addListener(std::function<void()> listener);
    void removeAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    /// Runs every listener in the order they were added.
    void invoke() const;

private:
    // Shared, so that a click's snapshot of them takes no copy of a listener.
    std::vector<std::shared_ptr<const std::function<void()>>> listeners_;
};

class Button : public Component {
public:
    bool interactable = true;
    ClickEvent onClick;

    /// Interactable, enabled, on an active object, and no canvas group above says otherwise.
    bool isInteractable() const;
    /// Runs the listeners when isInteractable(); does nothing otherwise.
    void click();
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed) { pressed_ = pressed; }
    /// The Image on the same object (the button's look), or nullptr.
    Image* targetGraphic() const;

private:
    bool pressed_ = false;
};

}  // namespace engine
