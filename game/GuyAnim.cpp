#include "game/GuyAnim.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TweenManager.h"

namespace {

void setColliderEnabled(const engine::Ref<engine::Collider2D>& collider, bool enabled) {
    if (collider) collider->setEnabled(enabled);
}

}  // namespace

void GuyAnim::SetSpriteAlpha(engine::SpriteRenderer& s, float /*a*/) {
    // Always opaque: the blink's end state, whatever alpha is asked for.
    engine::Color c = s.color;
    c.a = 1;
    s.color = c;
}

void GuyAnim::StopBlink() {
    for (const auto& renderer : listSpriteRenderer) {
        if (!renderer) continue;
        SetSpriteAlpha(*renderer, 1);
        setColliderEnabled(m_collider, true);
        world().tweens().killTarget(renderer.get());
        setColliderEnabled(m_collider, true);
        SetSpriteAlpha(*renderer, 1);
    }
    setColliderEnabled(m_collider, true);
}

void GuyAnim::MakeItBlink() {
    transform().setLocalRotation(0);
    setColliderEnabled(m_collider, false);
    StopBlink();  // ends an earlier pulse, so a second call never doubles the tweens
    for (const auto& renderer : listSpriteRenderer) {
        if (!renderer) continue;
        setColliderEnabled(m_collider, false);
        SetSpriteAlpha(*renderer, 1);
        transform().setLocalRotation(0);
        // 0.1 s to alpha 0.3 and back, until StopBlink kills it; it never completes.
        engine::fadeAlpha(*renderer, 0.3f, 0.1f).setLoops(-1, engine::LoopMode::Yoyo);
        transform().setLocalRotation(0);
        setColliderEnabled(m_collider, true);
    }
}

void GuyAnim::DoJump() {
    if (particle) particle->setActive(true);
    if (animator) animator->play("Idle");
}

void GuyAnim::DoWalk() {
    if (animator) animator->play("GuyAnimLegs");
    if (particle) particle->setActive(false);
}

void GuyAnim::StopAll() {
    if (animator) animator->play("Idle");
}
