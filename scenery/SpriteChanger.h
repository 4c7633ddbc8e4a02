#pragma once
// Flips the sprite renderer on this object through a list of sprites, in list order or at random
// (never the same sprite twice in a row), first after startSwitchingAfter seconds and then every
// timeBetweenSwitch seconds.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

class SpriteChanger : public engine::Component {
public:
    // Set by the scene.
    std::vector<engine::SpritePtr> sprites;
    bool RandomizeSprites = false;
    float timeBetweenSwitch = 0.2f;  // seconds
    float startSwitchingAfter = 0;   // seconds
    /// Overwritten by the first-frame hook with the sprite renderer on this object.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    /// Index into sprites of the sprite shown last.
    int spriteCount = 0;

    void onStart() override;

private:
    void changeSprite();
};
