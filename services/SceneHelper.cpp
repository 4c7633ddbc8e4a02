#include "services/SceneHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"
#include "game/LevelManager.h"
#include "game/PoolSystem.h"
#include "services/Constant.h"
#include "services/SoundManager.h"
#include "ui/CanvasManager.h"

namespace {

// A destroyed manager reads as empty through its handle, so the next read searches again. A
// search that finds nothing stores the empty answer, and the read after that searches again too.
template <class T>
T* cached(engine::World& world, engine::Ref<T>& field) {
    if (!field) field = world.findObjectOfType<T>();
    return field.get();
}

}  // namespace

PoolSystem* SceneHelper::poolSystem() { return cached(world(), _poolSystem); }
SoundManager* SceneHelper::soundManager() { return cached(world(), _soundManager); }
GameManager* SceneHelper::gameManager() { return cached(world(), _gameManager); }
CanvasManager* SceneHelper::canvasManager() { return cached(world(), _canvasManager); }
Constant* SceneHelper::constant() { return cached(world(), _constant); }
LevelManager* SceneHelper::levelManager() { return cached(world(), _levelManager); }
GuyAnim* SceneHelper::guyAnim() { return cached(world(), _guyAnim); }

engine::Transform* SceneHelper::PLAYER() {
    GuyAnim* body = guyAnim();
    return body ? body->transform().parent() : nullptr;
}
