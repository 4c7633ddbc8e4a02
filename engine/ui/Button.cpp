#include "engine/ui/Button.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

void ClickEvent::addListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void ClickEvent::invoke() const {
    // A listener may add or remove listeners (or destroy the button); walk a copy.
    const std::vector<std::function<void()>> snapshot = listeners_;
    for (const auto& listener : snapshot) listener();
}

bool Button::isInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().getComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

void Button::click() {
    if (isInteractable()) onClick.invoke();
}

Image* Button::targetGraphic() const { return gameObject().getComponent<Image>(); }

}  // namespace engine
