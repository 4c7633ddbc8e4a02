#pragma once
// On an effect object: every 0.5 s after the object is enabled, asks its particle system (and
// those below it) whether it is still alive; once it is not, hands the object back to its pool.
#include "engine/core/Routine.h"
#include "services/SceneHelper.h"

class AutoDestroyParticle : public SceneHelper {
public:
    // Set in the template. OnlyDeactivate wins over the other two.
    bool isParticle = false;
    bool isWave = false;
    bool OnlyDeactivate = false;

    void onEnable() override;

private:
    engine::Routine WaitForParticlesToDie();
};
