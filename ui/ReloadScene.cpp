/*
 * A click asks the world for scene 0; with no button on the object, nothing is attached.
 */
#include "ui/ReloadScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

void ReloadScene::onCreate() {
    engine::Button* button = gameObject().getComponent<engine::Button>();
    if (!button) return;
    // Captured in place of this, so a click after this component is gone does nothing.
    const engine::Ref<ReloadScene> self(this);
    button->onClick.addListener([self] {
        if (self) self->OnClicked();
    });
}

void ReloadScene::OnClicked() { world().loadScene(0); }
