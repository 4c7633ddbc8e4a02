#pragma once
// Copies the leaderboard identifier from the settings into the store shortly after the scene
// starts, then removes its own object: one frame, store the id (logged, saved), one frame,
// mark the leaderboard initialised and destroy the object. It does not sign the player in.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "social/LEADERBOARDIDS.h"

class LeaderboardInit : public engine::Component {
public:
    /// Set by the scene.
    LEADERBOARDIDS leaderboardIds;

    void SetLEADERBORDIDS(const LEADERBOARDIDS& t) { leaderboardIds = t; }

    void onStart() override;

private:
    engine::Routine StartUp();
};
