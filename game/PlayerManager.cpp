/*
 * Plays a slash by taking the first inactive copy, or instantiating one when none is free, and
 * placing it afresh.
 */
#include "game/PlayerManager.h"

#include "engine/core/GameObject.h"

engine::GameObject* PlayerManager::FreeSlash() {
    for (const auto& s : slashes)
        if (s && !s->activeSelf()) return s.get();
    if (!SlashAnimGO) return nullptr;
    engine::GameObject& made = world().instantiate(SlashAnimGO);
    slashes.emplace_back(made);
    return &made;
}

void PlayerManager::PlaySlash() {
    engine::GameObject* slash = FreeSlash();
    if (!slash) return;
    engine::Transform& t = slash->transform();
    // The parent is set before the local values, so they hold relative to it whatever setParent
    // does to them.
    t.setParent(parent.get());
    t.setLocalPosition({0, 0, 0});
    t.setLocalRotation(0);
    t.setLocalScale({2, 2, 1});
    // Placed first, then switched on: its animation starts over from the first frame.
    slash->setActive(true);
}
