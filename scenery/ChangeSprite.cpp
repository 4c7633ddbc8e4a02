/*
 * Looks up the object's sprite renderer at start; without one, change() does nothing.
 */
#include "scenery/ChangeSprite.h"

#include "engine/core/GameObject.h"

void ChangeSprite::onStart() { spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>(); }

void ChangeSprite::change(engine::SpritePtr differentSprite) {
    if (spriteRenderer) spriteRenderer->sprite = std::move(differentSprite);
}
