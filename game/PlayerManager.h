#pragma once
// On the runner's collider object (tagged "Player"): one new slash copy per slashed square,
// attached to parent. Copies are not pooled; each removes itself (SlashDestroyer::DetroyMe).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

class PlayerManager : public engine::Component {
public:
    // Set by the scene.
    engine::Template SlashAnimGO;
    engine::Ref<engine::Transform> parent;

    /// A copy at parent's origin, unrotated, local scale (2, 2, 1).
    void PlaySlash();
};
