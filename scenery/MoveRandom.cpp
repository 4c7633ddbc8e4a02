#include "scenery/MoveRandom.h"

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"

void MoveRandom::onStart() {
    const engine::Vec3 p = transform().localPosition();
    x = p.x;
    y = p.y;
    DOMove();
}

void MoveRandom::DOMove() {
    const float endX = world().random().range(0.9f * x, 1.1f * x);
    const float endY = world().random().range(0.9f * y, 1.1f * y);
    const int seconds = world().random().range(3, 10);
    engine::moveLocal(transform(), {endX, endY, 1}, static_cast<float>(seconds))
        // The tween moves this object, so it dies with this component: `this` is safe here, and
        // a capture this small stays inside the callback (no allocation per renewal).
        .onComplete([this] { DOMove(); });
}
