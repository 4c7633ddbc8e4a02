/*
 * Sets the group's alpha from the game's state, remembering nothing but the alpha itself. onStart
 * sets the first value without a fade. After that, onGui jumps to 1 or 0 or steps down, as Wanted
 * and the pause screen decide.
 */
#include "ui/HowToPlayHint.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "ui/PauseScreen.h"

bool HowToPlayHint::Wanted() {
    const GameManager* game = gameManager();
    return game && game->Level == 1 && !game->pressedThisAttempt && !game->isGameOver &&
           Util::GetMaxLevelUnlock() < 2;
}

void HowToPlayHint::onStart() {
    if (group) group->alpha = Wanted() ? 1.0f : 0.0f;
}

// With fadeSeconds 0.4, a frame of 0.02 s takes off 0.05, so the fade lasts 20 frames.
void HowToPlayHint::onGui() {
    if (!group) return;
    const GameManager* game = gameManager();
    if (game && game->pauseScreen && game->pauseScreen->isUp())
        group->alpha = 0;  // the pause screen's labels stand where the hint does
    else if (Wanted())
        group->alpha = 1;
    else
        group->alpha = std::max(0.0f, group->alpha - world().time().deltaTime() / fadeSeconds);
}
