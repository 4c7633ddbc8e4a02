#pragma once
// The scene's pools of obstacle squares (50), explosion effects (10) and wave effects (10), all
// made at creation. A pool that runs dry grows by one object. A free object is an inactive child
// of the pool's object; the lists only grow, in creation order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

class DotManager;

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class PoolSystem : public engine::Component {
public:
    // Set by the scene. The square template's root carries DotManager.
    engine::Template squareTemplate;
    std::vector<engine::Ref<DotManager>> squares;
    engine::Template particleTemplate;
    std::vector<engine::Ref<engine::GameObject>> particles;
    engine::Template waveParticleTemplate;
    std::vector<engine::Ref<engine::GameObject>> waves;

    /// The first free square in creation order, under parent at world pos and angles (degrees).
    DotManager* SpawnSquare(engine::Vec3 pos, float angles, engine::Transform* parent);
    void DespawnSquare(DotManager* obj);
    /// Effects stay children of the pool's object while in play.
    engine::GameObject* SpawnParticle(engine::Vec3 pos, float angles);
    void DespawnParticle(engine::GameObject* obj);
    engine::GameObject* SpawnWave(engine::Vec3 pos, float angles);
    void DespawnWave(engine::GameObject* obj);

    void DespawnAllSquares();
    void DespawnAllParticles();
    void DespawnAllWaves();
    /// Squares, then particles, then waves.
    void DespawnAll();

    void onCreate() override;

private:
    void PreparePools();
    /// A new pooled copy of obj (free); nullptr when the scene left the template empty.
    engine::GameObject* DOInstantiate(const engine::Template& obj);

    // What the despawn-all operations collect before they return it.
    std::vector<DotManager*> squaresScratch_;
    std::vector<engine::GameObject*> effectsScratch_;
    bool scratchBusy_ = false;
};
