/*
 * Steps through a sprite list on a repeating timer started in onStart, with spriteCount as the
 * position kept between switches.
 */
#include "scenery/SpriteChanger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void SpriteChanger::onStart() {
    spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>();
    // Fills in the first sprite if the renderer has none; one already set stays until the first
    // switch.
    if (spriteRenderer && !spriteRenderer->sprite && !sprites.empty()) spriteRenderer->sprite = sprites.front();
    invokeRepeating([this] { changeSprite(); }, startSwitchingAfter, timeBetweenSwitch);
}

void SpriteChanger::changeSprite() {
    if (!spriteRenderer || sprites.empty()) return;
    const int count = static_cast<int>(sprites.size());
    if (!RandomizeSprites) {
        ++spriteCount;
        // With three sprites, index 2 steps to 3 and returns to 0.
        if (spriteCount >= count || spriteCount < 0) spriteCount = 0;
        spriteRenderer->sprite = sprites[static_cast<std::size_t>(spriteCount)];
        return;
    }
    // Same asset, not same pixels. When every entry is the sprite shown there is nothing to
    // change to, and the sprite stays.
    const engine::SpritePtr shown = spriteRenderer->sprite;
    // Without this exit the loop below would never end.
    if (std::all_of(sprites.begin(), sprites.end(), [&](const engine::SpritePtr& s) { return s == shown; })) return;
    // An index outside the list counts as the sprite shown, which forces a new draw.
    auto at = [&](int i) { return i >= 0 && i < count ? sprites[static_cast<std::size_t>(i)] : shown; };
    while (at(spriteCount) == shown) spriteCount = world().random().range(0, count);
    spriteRenderer->sprite = sprites[static_cast<std::size_t>(spriteCount)];
}
