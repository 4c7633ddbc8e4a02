#pragma once
// What one frame draws of the world, in drawing order, and where: the part that every drawing
// backend shares (the desktop's SceneRenderer, the page's CanvasRenderer), so each only turns
// the items into its own draw calls.
//
// Order: the main camera's background colour; every active, enabled sprite renderer (with a
// sprite and some alpha) and particle system (with live particles) through the main camera, by
// sortingOrder (higher in front), then z (lower in front), then creation order; then the UI trees
// (engine/ui/UiSystem.h, drawn by the backends on top); last the immediate-mode GUI quads, the
// lowest depth in front. Without a main camera, or with one that shows nothing on the target,
// there are no world items and the background is black.
//
// Target pixels have their origin at the top-left corner and y going down, as drawing APIs do.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class ParticleSystem;
class SpriteRenderer;
class World;
struct GuiQuad;
struct Sprite;

struct DrawItem {
    int sortingOrder;
    float z;
    std::size_t sequence;          // creation order among the items
    const SpriteRenderer* sprite;  // one of these two
    const ParticleSystem* particles;
};

/// One frame's list, kept from frame to frame so that building it allocates nothing once grown.
class DrawList {
public:
    /// Collects the world's current state for a target of this size in pixels.
    void build(World& world, int width, int height);

    Color background() const { return background_; }
    /// Whether there are world items to draw through worldToPixels().
    bool hasCamera() const { return hasCamera_; }
    /// World units to target pixels for the main camera.
    const Affine2& worldToPixels() const { return worldToPixels_; }
    /// Screen pixels (origin bottom-left, y up: input, UI frames, GUI quads) to target pixels.
    const Affine2& screenToPixels() const { return screenToPixels_; }
    const std::vector<DrawItem>& items() const { return items_; }
    /// Back to front.
    const std::vector<const GuiQuad*>& guiQuads() const { return gui_; }

private:
    Color background_ = Color::black();
    bool hasCamera_ = false;
    Affine2 worldToPixels_, screenToPixels_;
    std::vector<DrawItem> items_;
    std::vector<const GuiQuad*> gui_;
};

/// A sprite's rectangle in its object's space (world units at scale 1, about its pivot).
struct SpriteRect {
    float x0, y0, x1, y1;
};
SpriteRect spriteRect(const Sprite& sprite);

/// The material that tints a sprite renderer with a gradient ("_Color" to "_Color2", turned by
/// "_Angle" degrees, shifted by "_Offset"), or nullptr when it draws plainly.
const Material* gradientMaterial(const SpriteRenderer& renderer);

/// The plain particle: a round white dot of size x size pixels with a soft one-pixel rim, RGBA8,
/// so that particle colours tint it.
std::vector<std::uint8_t> particleDotPixels(int size);

}  // namespace engine
