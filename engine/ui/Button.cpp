#include "engine/ui/Button.h"

#include <array>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

void ClickEvent::addListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::make_shared<const std::function<void()>>(std::move(listener)));
}

void ClickEvent::invoke() const {
    // A listener may add or remove listeners (or destroy the button); walk a snapshot, which keeps
    // the listeners alive. A click allocates nothing for the first kInline of them.
    using Listener = std::shared_ptr<const std::function<void()>>;
    constexpr std::size_t kInline = 8;
    std::array<Listener, kInline> first;
    std::vector<Listener> more;
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < kInline)
            first[i] = listeners_[i];
        else
            more.push_back(listeners_[i]);
    }
    for (std::size_t i = 0; i < n; ++i) (*(i < kInline ? first[i] : more[i - kInline]))();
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
