#pragma once
// Tween builders for the render state. Each tweens from the value current when the tween starts
// (after its delay) and returns the handle for further shaping (ease, loops, callbacks).
// Target keys for TweenManager::killTarget: the renderer for its colour and alpha, the camera
// for its size and background, the material for its properties. The tweens end with the object
// that owns the target.
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Camera;
class Material;
class SpriteRenderer;
class TweenManager;

/// The renderer's colour alpha only; red, green and blue are left to anything else that sets them.
TweenHandle fadeAlpha(SpriteRenderer& renderer, float alpha, float duration);
/// All four channels of the renderer's colour.
TweenHandle colorTo(SpriteRenderer& renderer, Color color, float duration);
TweenHandle backgroundColorTo(Camera& camera, Color color, float duration);
TweenHandle orthoSizeTo(Camera& camera, float size, float duration);

/// A material property, added first when missing. These reach the tween manager through the
/// renderer owning the material (Renderer::material()); for a material no renderer owns they do
/// nothing and return an empty handle; pass the manager then.
TweenHandle materialColorTo(Material& material, const std::string& property, Color color, float duration);
TweenHandle materialFloatTo(Material& material, const std::string& property, float value, float duration);
TweenHandle materialColorTo(TweenManager& tweens, Material& material, const std::string& property, Color color,
                            float duration);
TweenHandle materialFloatTo(TweenManager& tweens, Material& material, const std::string& property, float value,
                            float duration);

}  // namespace engine
