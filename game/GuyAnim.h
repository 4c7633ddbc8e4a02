#pragma once
// The runner's body (child of the runner's root, PLAYER): walking and jump poses, the in-air
// effect, the blink while the runner cannot be hit, and the runner's collider.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "services/SceneHelper.h"

class GuyAnim : public SceneHelper {
public:
    // Set by the scene.
    engine::Ref<engine::Animator> animator;  // states "GuyAnimLegs" (walking) and "Idle"
    engine::Ref<engine::GameObject> particle;  // shown while in the air
    std::vector<engine::Ref<engine::SpriteRenderer>> listSpriteRenderer;  // the sprites that blink
    engine::Ref<engine::Collider2D> m_collider;  // on the object tagged "Player"

    /// Endless pulse of every listed sprite to alpha 0.3 and back, 0.1 s each way; returns with
    /// the collider enabled. A second call replaces the first pulse, never doubles it.
    void MakeItBlink();
    /// Kills the pulse, makes every listed sprite opaque, enables the collider.
    void StopBlink();
    void DoJump();
    void DoWalk();
    /// "Idle"; the in-air effect is left as it is.
    void StopAll();

private:
    /// Opaque, whatever a says.
    void SetSpriteAlpha(engine::SpriteRenderer& s, float a);
};
