#pragma once
// Hands out a fresh Level for a number on request, and repairs an out-of-range stored last level
// when the scene starts.
#include <vector>

#include "game/Level.h"
#include "services/SceneHelper.h"

class LevelManager : public SceneHelper {
public:
    /// Nothing fills or reads it.
    std::vector<Level> levels;

    /// A new record for level, reported as the player's score. Above the last level, progress
    /// is pinned to it and the "Menu" scene is asked for; the record is still returned.
    Level GetLevel(int level);

    /// A stored last level of 1000 or more becomes 999 (the value read is reported); a stored
    /// value below 1 becomes 1, since a level below 1 has no squares and could never end.
    void onCreate() override;
};
