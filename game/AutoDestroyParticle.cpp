#include "game/AutoDestroyParticle.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/PoolSystem.h"

// Deactivating the object ends the routine; the next enable starts a fresh one.
void AutoDestroyParticle::onEnable() { startRoutine(WaitForParticlesToDie()); }

engine::Routine AutoDestroyParticle::WaitForParticlesToDie() {
    // Twice a second is often enough to notice an effect that has died out.
    while (true) {
        co_await engine::waitSeconds(0.5f);
        auto* particles = gameObject().getComponent<engine::ParticleSystem>();
        if (!particles || !particles->isAlive(true)) break;
    }
    if (OnlyDeactivate) {
        gameObject().setActive(false);
        co_return;
    }
    PoolSystem* pool = poolSystem();
    if (!pool) co_return;
    if (isParticle) pool->DespawnParticle(&gameObject());
    if (isWave) pool->DespawnWave(&gameObject());
}
