#pragma once
// What a scene object shows. Renderer holds what every kind of renderer shares (draw order and
// material); SpriteRenderer shows a sprite tinted by a colour. Drawing order: sortingOrder first
// (higher in front), then depth (lower z in front, the camera looks down +z).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace engine {

class Renderer : public Component {
public:
    using ComponentSelf = Renderer;  // found as a Renderer from its derived classes
    using ComponentParent = Component;
    int sortingOrder = 0;
    /// The material asset this renderer starts from; may be shared by many renderers, or empty.
    std::shared_ptr<const Material> sharedMaterial;

    /// This renderer's own material: made on first access as a copy of sharedMaterial (or empty),
    /// so changing it never touches other renderers. Once made, it is what the renderer draws with.
    Material& material();
    bool hasMaterialInstance() const { return instance_ != nullptr; }
    /// What drawing uses: the own instance if made, else sharedMaterial (may be null).
    const Material* drawMaterial() const { return instance_ ? instance_.get() : sharedMaterial.get(); }

private:
    std::unique_ptr<Material> instance_;
};

class SpriteRenderer : public Renderer {
public:
    using ComponentSelf = SpriteRenderer;
    using ComponentParent = Renderer;
    SpritePtr sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
};

}  // namespace engine
