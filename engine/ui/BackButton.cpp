/*
 * Keeps the back key captured while a BackButton is enabled and turns a back press into a click on
 * the Button beside the newest one.
 */
#include "engine/ui/BackButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"

namespace engine {
namespace {

// The newest object carrying an enabled BackButton, other than `except`.
const BackButton* newest(const World& world, const BackButton* except) {
    const auto& objects = world.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if ((*it)->destroyRequested()) continue;
        const BackButton* b = (*it)->getComponent<BackButton>();
        if (b && b != except && b->isActiveAndEnabled()) return b;
    }
    return nullptr;
}

}  // namespace

void BackButton::onEnable() { world().input().setBackCaptured(true); }

// Leaves itself out of the search, so the capture lasts only if another enabled one remains,
// whatever its own state reads at this moment.
void BackButton::onDisable() { world().input().setBackCaptured(newest(world(), this) != nullptr); }

void BackButton::onFrame() {
    if (!world().input().backDown() || newest(world(), nullptr) != this) return;
    if (Button* button = gameObject().getComponent<Button>()) button->click();
}

}  // namespace engine
