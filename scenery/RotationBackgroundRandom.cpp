#include "scenery/RotationBackgroundRandom.h"

#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

void RotationBackgroundRandom::onStart() { SequenceLogic(); }

void RotationBackgroundRandom::SequenceLogic() {
    // Called from the old sequence's end-of-loop callback: killing it there is safe.
    sequence.kill();
    sequence = world().tweens().sequence();
    engine::Vec3 direction{0, 0, 1};
    if (world().random().range(0, 2) == 0) direction = {0, 0, -1};
    const int size = world().random().range(360, 520);
    const float seconds = world().random().range(3.0f, 10.0f);
    // Beyond 360: from the reported angle in [0, 360) numerically to +-size, without wrapping.
    sequence
        .append(engine::rotate(transform(), direction * static_cast<float>(size), seconds,
                               engine::RotateMode::FastBeyond360))
        .setLoops(1, engine::LoopMode::Incremental)
        // The sequence turns this object and ends with it, so `this` is safe in its callback.
        .onStepComplete([this] { SequenceLogic(); })
        .play();
}
