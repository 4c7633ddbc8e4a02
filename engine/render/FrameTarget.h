#pragma once
// What a drawing backend implements to draw one frame of a DrawList (DrawList.h): the list says
// what goes where, in order; the target only turns each piece into its own draw calls. The SDL
// renderer has two (through SDL_Renderer geometry, and its own CPU frame on SDL's software
// renderer), the page one (its canvas commands).
//
// Target pixels have their origin at the top-left corner and y going down.
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {

class Material;

/// A rectangle of a y-up source space.
struct SpriteRect {
    float x0, y0, x1, y1;
};

/// A picture on the rectangle `rect` of a y-up source space mapped onto the target by
/// `toPixels`, the picture's top row at its top (y1); flipX and flipY mirror the picture, not the rectangle.
/// Without pixels (no sprite, or one not drawn yet) it is a solid rectangle of the tint, which
/// multiplies the picture's colours otherwise.
struct DrawQuad {
    Affine2 toPixels;
    SpriteRect rect;
    Color tint;
    const SpritePtr& picture;
    bool flipX = false, flipY = false;
    /// False for particles, whose sizes change every frame: nothing made for this quad is worth
    /// keeping for the next frames. Particle quads come in runs of one picture.
    bool lasting = true;
};

/// A label: `text` in a font of `pixels` pixels, wrapped at `wrapWidth` pixels (0: no wrap), in
/// its element's box, whose space is reference pixels about the box centre (y up), scaleFactor
/// target pixels each, mapped by `boxToPixels`.
struct DrawText {
    Affine2 boxToPixels;
    float scaleFactor;
    float boxWidth;  // reference pixels
    int pixels, wrapWidth;
    TextAlignment alignment;
    Color color;
    const std::string& text;

    /// Where a picture of the laid-out text, width x height target pixels, goes in box space:
    /// centred on the box's middle line, against the side of the alignment.
    SpriteRect place(int width, int height) const;
};

class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    /// Starts a frame of the target's whole size on this opaque colour.
    virtual void begin(Color background) = 0;
    virtual void quad(const DrawQuad& quad) = 0;
    /// Whether quad() would give every pixel of the target an opaque colour of the quad's own,
    /// so that nothing drawn before it shows. A target that cannot tell says no.
    virtual bool hidesAll(const DrawQuad&) { return false; }
    /// False for a target whose hidesAll never says yes: the list then asks it about no item.
    virtual bool mayHideAll() const { return true; }
    /// The quad drawn with a background material: its picture scrolled by "_UVXOffset" and
    /// "_UVYOffset" (shares of the picture; it repeats), tinted by a linear gradient from "_Color"
    /// to "_Color2" across the rectangle, turned by "_Angle" degrees and moved along its direction
    /// by "_Offset" (a share of the rectangle), clamped beyond both ends.
    virtual void gradientQuad(const DrawQuad& quad, const Material& material) = 0;
    virtual void text(const DrawText& text) = 0;
    virtual void end() = 0;
};

}  // namespace engine
