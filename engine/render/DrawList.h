#pragma once
// What one frame draws of the world, in drawing order, and where: the part that every drawing
// backend shares (the desktop's two frame targets, the page's canvas), so each only turns the
// quads and labels handed to its FrameTarget (FrameTarget.h) into its own draw calls.
//
// Order: the main camera's background colour; every active, enabled sprite renderer (with a
// sprite and some alpha) and particle system (with live particles) through the main camera, by
// sortingOrder (higher in front), then z (lower in front), then creation order; then the UI trees
// (engine/ui/UiSystem.h: canvases by sorting order, canvas-group alpha; an element's image, then
// its text); last the immediate-mode GUI quads, the lowest depth in front. Without a main camera,
// or with one that shows nothing on the target, there are no world items and the background is
// the camera's colour, or black without one.
//
// A sprite renderer whose material has "_Color" and "_Color2" is drawn with that material as a
// gradient quad (FrameTarget.h); a particle without a picture of its own is the plain dot. What is
// invisible (no alpha, no size, empty text) is not handed to the target at all, nor are the world
// items under a sprite that the target says hides the whole frame (FrameTarget::hidesAll).
//
// Target pixels have their origin at the top-left corner and y going down, as drawing APIs do.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FrameTarget.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class GameObject;
class Material;
class ParticleSystem;
class SpriteRenderer;
class World;
struct GuiQuad;
struct Sprite;
class Text;

struct DrawItem {
    int sortingOrder;
    float z;
    std::size_t sequence;          // creation order among the items
    const SpriteRenderer* sprite;  // one of these two
    const ParticleSystem* particles;
};

/// What one draw handed to its target, for tests and the frame statistics.
struct DrawCounts {
    int sprites = 0, particles = 0, uiImages = 0, texts = 0, guiQuads = 0;
};

/// One frame's list, kept from frame to frame so that building it allocates nothing once grown.
class DrawList {
public:
    DrawList();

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

    /// Hands the built frame to a target, begin to end, in the order above.
    DrawCounts draw(FrameTarget& target) const;

private:
    /// The world item to start from: the last one that hides the whole target
    /// (FrameTarget::hidesAll), else the first.
    std::size_t firstShown(FrameTarget& target) const;
    DrawQuad quadOf(const SpriteRenderer& renderer) const;
    void drawSprite(const SpriteRenderer& renderer, FrameTarget& target) const;
    void drawParticles(const ParticleSystem& system, FrameTarget& target, DrawCounts& counts) const;
    void drawUi(FrameTarget& target, DrawCounts& counts) const;

    SpritePtr dot_;  // the plain particle
    Color background_ = Color::black();
    bool hasCamera_ = false;
    Affine2 worldToPixels_, screenToPixels_;
    std::vector<DrawItem> items_;
    std::vector<const GuiQuad*> gui_;
    std::vector<GameObject*> roots_;  // the outermost canvases, in object order
    std::vector<UiElement> ui_;
};

/// A label's font size and wrap width in target pixels, for an element of this frame and scale.
int labelPixels(const Text& text, float scaleFactor);
int labelWrapWidth(const UiFrame& frame, float scaleFactor);

/// A sprite's rectangle in its object's space (world units at scale 1, about its pivot).
SpriteRect spriteRect(const Sprite& sprite);

/// The material that tints a sprite renderer with a gradient ("_Color" to "_Color2", turned by
/// "_Angle" degrees, shifted by "_Offset"), or nullptr when it draws plainly.
const Material* gradientMaterial(const SpriteRenderer& renderer);

/// The plain particle: a round white dot of size x size pixels with a soft one-pixel rim, RGBA8,
/// so that particle colours tint it. The list draws it 32 pixels a side.
std::vector<std::uint8_t> particleDotPixels(int size);

}  // namespace engine
