#pragma once
// Turns an object every frame by its angular position around the world origin relative to the
// object named "Circle": rotation 90 - d, where d is the signed shortest turn from the object's
// direction to the Circle's (both seen from the origin), in (-180, 180].
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

class DotPhareLookAt : public engine::Component {
public:
    /// Looked up by name on every enable; empty when no active "Circle" exists then.
    engine::Ref<engine::Transform> circle;

    void onEnable() override;
    void onDisable() override;

private:
    /// One pass per frame; the first runs inside the enable hook. Without a Circle it leaves the
    /// rotation alone.
    engine::Routine ShadowUpdate();
};
