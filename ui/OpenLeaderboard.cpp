/*
 * Attaches the click at creation, or nothing when the object has no Button; the listener's Ref
 * makes a click after this component is gone do nothing.
 */
#include "ui/OpenLeaderboard.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "social/LeaderboardManager.h"

void OpenLeaderboard::onCreate() {
    engine::Button* button = gameObject().getComponent<engine::Button>();
    if (!button) return;
    const engine::Ref<OpenLeaderboard> self(this);
    button->onClick.addListener([self] {
        if (self) self->OnClicked();
    });
}

void OpenLeaderboard::OnClicked() { LeaderboardManager::ShowLeaderboardUI(); }
