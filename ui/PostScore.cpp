/*
 * A click reads score at that moment, so a value changed after creation is the one reported.
 */
#include "ui/PostScore.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "social/LeaderboardManager.h"

void PostScore::onCreate() {
    engine::Button* button = gameObject().getComponent<engine::Button>();
    if (!button) return;
    // The button's listener may outlive this component, hence the checked handle.
    const engine::Ref<PostScore> self(this);
    button->onClick.addListener([self] {
        if (self) self->OnClicked();
    });
}

void PostScore::OnClicked() { LeaderboardManager::ReportScore(score); }
