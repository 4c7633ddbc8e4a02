/*
 * Works through one coroutine, so the identifier is stored only after a frame has passed.
 */
#include "social/LeaderboardInit.h"

#include "engine/core/World.h"
#include "game/Util.h"
#include "social/LeaderboardManager.h"

void LeaderboardInit::onStart() { startRoutine(StartUp()); }

engine::Routine LeaderboardInit::StartUp() {
    co_await engine::waitFrame();
    LeaderboardManager::LEADERBOARDID(leaderboardIds.LEADERBOARDID_ANDROID);  // logs and saves
    Util::Store().save();
    co_await engine::waitFrame();
    LeaderboardManager::LEADERBOARD_INIT_IS_INITIALIZED = true;
    // Comes last because this component goes with its object.
    world().destroy(gameObject());
}
