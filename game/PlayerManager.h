#pragma once
// On the runner's collider object (tagged "Player"): one slash copy per slashed square, attached
// to parent. The copies are pooled: a copy whose animation has played puts itself away
// (SlashDestroyer::DetroyMe deactivates it) and the next slash plays it again; the pool grows by
// one copy when every copy is still playing, so play makes no objects once it holds as many as
// ever play at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

class PlayerManager : public engine::Component {
public:
    // Set by the scene.
    engine::Template SlashAnimGO;
    engine::Ref<engine::Transform> parent;
    /// Every copy made, in creation order; a copy is free while it is inactive.
    std::vector<engine::Ref<engine::GameObject>> slashes;

    /// A copy at parent's origin, unrotated, local scale (2, 2, 1), playing from its start.
    void PlaySlash();

private:
    /// The first free copy, or a new one (active) when none is; nullptr without a template.
    engine::GameObject* FreeSlash();
};
