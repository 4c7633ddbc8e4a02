#pragma once
// Copies another object's world rotation every frame.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class DoRotationCenter : public engine::Component {
public:
    /// Set by the scene: the object whose rotation is copied.
    engine::Ref<engine::Transform> t;

    void onFrame() override;
};
