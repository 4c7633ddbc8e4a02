#include "game/LevelManager.h"

#include "engine/core/World.h"
#include "game/Util.h"
#include "social/LeaderboardManager.h"

Level LevelManager::GetLevel(int level) {
    Level record(level);
    if (record.ExceedsMaxLevel()) {
        record.ApplyLimit();
        world().loadScene("Menu");
    }
    LeaderboardManager::ReportScore(level);
    return record;
}

void LevelManager::onCreate() {
    engine::KeyValueStore& store = Util::Store();
    const std::string& key = Util::LAST_LEVEL_PLAYED;
    // Straight from the store (0 when absent); no save follows, the next write saves it.
    const int stored = store.getInt(key, 0);
    if (stored >= 1000) {
        store.setInt(key, Level::maxLevel);
        LeaderboardManager::ReportScore(stored);  // the value read, not the repaired one
        return;
    }
    // A level below 1 lays out no squares and its attempt could never end. An absent key (or a
    // text under it) reads as the default 1 here and is left alone.
    if (store.getInt(key, 1) < 1) store.setInt(key, 1);
}
