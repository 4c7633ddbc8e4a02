#pragma once
// A white rounded rectangle to put on an Image (tinted by its colour): the look of the game's
// cards and panels, whose corners match the round buttons and pills.
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

/// A sprite with the aspect of size (reference pixels) and corners of radius (the same pixels),
/// drawn at a quarter of that size with soft edges; stretched over a rectangle of size it shows
/// round corners of radius.
SpritePtr roundedPanel(Vec2 size, float radius);

}  // namespace engine
