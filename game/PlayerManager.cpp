#include "game/PlayerManager.h"

#include "engine/core/GameObject.h"

void PlayerManager::PlaySlash() {
    if (!SlashAnimGO) return;
    engine::GameObject& slash = world().instantiate(SlashAnimGO);
    engine::Transform& t = slash.transform();
    t.setParent(parent.get());
    t.setLocalPosition({0, 0, 0});
    t.setLocalRotation(0);
    t.setLocalScale({2, 2, 1});
}
