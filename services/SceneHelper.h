#pragma once
// Base of the game components that reach the scene's single managers. Each look-up finds the one
// active object of its type the first time it is read and remembers it until that object is
// destroyed (a handle reads as empty then), so a scene reload is followed by a fresh search.
// Nothing is shared between components: every derived component keeps its own handles.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class PoolSystem;
class SoundManager;
class GameManager;
class CanvasManager;
class Constant;
class LevelManager;
class GuyAnim;

namespace engine {
class Transform;
}

class SceneHelper : public engine::Component {
public:
    PoolSystem* poolSystem();
    SoundManager* soundManager();
    GameManager* gameManager();
    CanvasManager* canvasManager();
    Constant* constant();
    LevelManager* levelManager();
    GuyAnim* guyAnim();
    /// The runner's root: the parent of the transform that carries guyAnim. Never remembered, so a
    /// re-parented body is followed at once. nullptr without a GuyAnim (or a body without a parent).
    engine::Transform* PLAYER();

private:
    engine::Ref<PoolSystem> _poolSystem;
    engine::Ref<SoundManager> _soundManager;
    engine::Ref<GameManager> _gameManager;
    engine::Ref<CanvasManager> _canvasManager;
    engine::Ref<Constant> _constant;
    engine::Ref<LevelManager> _levelManager;
    engine::Ref<GuyAnim> _guyAnim;
};
