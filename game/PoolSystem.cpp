#include "game/PoolSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/DotManager.h"

namespace {

constexpr std::size_t kSquares = 50;  // no level lays out more than 44
constexpr std::size_t kParticles = 10;
constexpr std::size_t kWaves = 10;

bool inPlay(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

void PoolSystem::onCreate() { PreparePools(); }

engine::GameObject* PoolSystem::DOInstantiate(const engine::Template& obj) {
    if (!obj) return nullptr;
    engine::GameObject& copy = world().instantiate(obj);
    copy.transform().setParent(&transform());
    copy.setActive(false);
    return &copy;
}

namespace {

DotManager* squareOf(engine::GameObject* o) { return o ? o->getComponent<DotManager>() : nullptr; }

}  // namespace

void PoolSystem::PreparePools() {
    // A scene without a template gets an empty pool rather than a list of empty entries.
    if (squareTemplate)
        while (squares.size() < kSquares) squares.emplace_back(squareOf(DOInstantiate(squareTemplate)));
    if (particleTemplate)
        while (particles.size() < kParticles) particles.emplace_back(DOInstantiate(particleTemplate));
    if (waveParticleTemplate)
        while (waves.size() < kWaves) waves.emplace_back(DOInstantiate(waveParticleTemplate));
}

DotManager* PoolSystem::SpawnSquare(engine::Vec3 pos, float angles, engine::Transform* parent) {
    DotManager* square = nullptr;
    while (!square) {
        for (const auto& s : squares)
            if (s && !s->isEnable) {
                square = s.get();
                break;
            }
        if (square) break;
        // Dry: grow by one, and the new square is the one handed out.
        DotManager* made = squareOf(DOInstantiate(squareTemplate));
        if (!made) return nullptr;  // no template, or one without DotManager
        squares.emplace_back(made);
    }
    engine::Transform& t = square->transform();
    t.setParent(parent);
    t.setPosition(pos);
    t.setRotation(angles);
    square->gameObject().setActive(true);
    square->isEnable = true;
    return square;
}

void PoolSystem::DespawnSquare(DotManager* obj) {
    if (!obj) return;
    obj->transform().setParent(&transform());
    obj->isEnable = false;
    obj->gameObject().setActive(false);
}

namespace {

engine::GameObject* spawnEffect(std::vector<engine::Ref<engine::GameObject>>& list, engine::Vec3 pos, float angles,
                                const std::function<engine::GameObject*()>& grow) {
    engine::GameObject* effect = nullptr;
    while (!effect) {
        for (const auto& o : list)
            if (o && !o->activeInHierarchy()) {
                effect = o.get();
                break;
            }
        if (effect) break;
        engine::GameObject* made = grow();
        if (!made) return nullptr;
        list.emplace_back(made);
    }
    effect->transform().setPosition(pos);
    effect->transform().setRotation(angles);
    effect->setActive(true);
    return effect;
}

}  // namespace

engine::GameObject* PoolSystem::SpawnParticle(engine::Vec3 pos, float angles) {
    return spawnEffect(particles, pos, angles, [this] { return DOInstantiate(particleTemplate); });
}

engine::GameObject* PoolSystem::SpawnWave(engine::Vec3 pos, float angles) {
    return spawnEffect(waves, pos, angles, [this] { return DOInstantiate(waveParticleTemplate); });
}

void PoolSystem::DespawnParticle(engine::GameObject* obj) {
    if (!obj) return;
    obj->transform().setParent(&transform());
    obj->setActive(false);
}

void PoolSystem::DespawnWave(engine::GameObject* obj) { DespawnParticle(obj); }

// Each of these collects first and returns afterwards, so the walk never sees a half-done list.
// The collection reuses its scratch list (set-ups allocate nothing once it has grown); a return
// that led back here would find it busy and collect into a list of its own.
namespace {

template <class T, class InPlay, class Despawn>
void despawnAllIn(std::vector<T*>& scratch, bool& busy, const std::vector<engine::Ref<T>>& list, InPlay inPlay,
                  Despawn despawn) {
    std::vector<T*> own;
    std::vector<T*>& collected = busy ? own : scratch;
    const bool outer = !busy;
    busy = true;
    collected.clear();
    for (const auto& o : list)
        if (inPlay(o)) collected.push_back(o.get());
    for (T* o : collected) despawn(o);
    if (outer) busy = false;
}

}  // namespace

void PoolSystem::DespawnAllSquares() {
    despawnAllIn(
        squaresScratch_, scratchBusy_, squares, [](const engine::Ref<DotManager>& s) { return s && s->isEnable; },
        [this](DotManager* s) { DespawnSquare(s); });
}

void PoolSystem::DespawnAllParticles() {
    despawnAllIn(effectsScratch_, scratchBusy_, particles, inPlay,
                 [this](engine::GameObject* o) { DespawnParticle(o); });
}

void PoolSystem::DespawnAllWaves() {
    despawnAllIn(effectsScratch_, scratchBusy_, waves, inPlay, [this](engine::GameObject* o) { DespawnWave(o); });
}

void PoolSystem::DespawnAll() {
    DespawnAllSquares();
    DespawnAllParticles();
    DespawnAllWaves();
}
