#include "game/DotManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/GameManager.h"
#include "game/PlayerManager.h"

namespace {

void show(const engine::Ref<engine::SpriteRenderer>& renderer, bool shown) {
    if (renderer) renderer->gameObject().setActive(shown);
}

// X scale of the link lines per world unit of measured distance. ActivateLine runs while the ring
// is shrunk to 0.001, so a line gets 50 per ring unit: 500 for a square 10 units out.
constexpr float kLineScalePerUnit = 100000.0f * 0.5f;

}  // namespace

void DotManager::isBlack(bool value) {
    _isBlack = value;
    show(lineSpriteLinkToDestroySprite, value);
    show(spriteToDestroy, value);
    show(lineSpriteLinkToAvoidSprite, !value);
    show(spriteToAvoid, !value);
    if (spriteToAvoid) spriteToAvoid->sortingOrder = 10;
    if (spriteToDestroy) spriteToDestroy->sortingOrder = 1;
    // Every write of false, even a repeated one: the layouts write false twice to the squares that
    // stay light, which puts them 0.02 in front of the dark ones' 0.01.
    if (!value) {
        engine::Vec3 p = transform().localPosition();
        p.z -= 0.01f;
        transform().setLocalPosition(p);
    }
}

void DotManager::Reset() {
    transform().setRotation(0);
    transform().setLocalScale({1, 1, 1});
    isBlack(false);
}

void DotManager::onCreate() {
    isBlack(false);
    Reset();
}

void DotManager::ActivateLine(engine::Vec3 target, engine::Transform* CircleBorder) {
    transform().setPosition(target);
    const engine::Vec3 pivot = CircleBorder ? CircleBorder->position() : engine::Vec3{};
    position = std::hypot(target.x - pivot.x, target.y - pivot.y);
    transform().setParent(CircleBorder);
    transform().setLocalScale({1, 1, 1});
    if (!lineSpriteLinkToDestroySprite) return;
    const float lengthScale = position * kLineScalePerUnit;
    for (const auto* line : {&lineSpriteLinkToDestroySprite, &lineSpriteLinkToAvoidSprite}) {
        if (!*line) continue;
        engine::Transform& t = (*line)->transform();
        const engine::Vec3 s = t.localScale();
        t.setLocalScale({lengthScale, s.y, s.z});
    }
}

void DotManager::onTriggerBegin(engine::Collider2D& other) { GameOverLogic(other); }

void DotManager::GameOverLogic(engine::Collider2D& col) {
    if (gameObject().name().find("Square") == std::string::npos) return;
    if (col.gameObject().tag() != "Player") return;
    if (!col.gameObject().activeInHierarchy()) return;
    if (!gameObject().activeInHierarchy()) return;
    GameManager* manager = gameManager();
    if (!manager || manager->isGameOver) return;

    if (_isBlack) {
        manager->GameOver(&transform());
        return;
    }
    manager->SpawnParticleExplosionSquare(this);
    // Also on the contact that has just won the level.
    if (auto* player = col.gameObject().getComponent<PlayerManager>()) player->PlaySlash();
}
