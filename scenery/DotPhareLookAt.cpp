/*
 * Finds its target on enable and runs a routine that turns the object once a frame until it is
 * disabled.
 */
#include "scenery/DotPhareLookAt.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

void DotPhareLookAt::onEnable() {
    engine::GameObject* found = world().find("Circle");
    circle = found ? &found->transform() : nullptr;
    startRoutine(ShadowUpdate());
}

void DotPhareLookAt::onDisable() { stopAllRoutines(); }

engine::Routine DotPhareLookAt::ShadowUpdate() {
    for (;;) {
        if (circle) {
            const engine::Vec3 own = transform().position();
            const engine::Vec3 target = circle->position();
            const float a = std::atan2(own.y, own.x) * kDegreesPerRadian;
            const float b = std::atan2(target.y, target.x) * kDegreesPerRadian;
            // With own direction 170 and target -170, b - a is -340, which wraps to 20: rotation
            // 70.
            float d = engine::wrapDegrees(b - a);
            if (d > 180.0f) d -= 360.0f;
            transform().setRotation(90.0f - d);
        }
        // Outside the `if`, so the loop also yields without a target.
        co_await engine::waitFrame();
    }
}
