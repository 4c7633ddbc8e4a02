#pragma once
// The frame drawn on the CPU on SDL's software renderer (the pictures, and windows without a GPU):
// the scene renderer hands it every quad of a frame in drawing order, and it fills one frame-sized
// ARGB8888 streaming texture, copied unblended onto the target at the end.
//
// It follows SDL's own sampling, blending and rounding rules, so the picture is the one SDL's
// software renderer would draw to a pixel or so at edges, several times quicker: a turned quad takes
// the nearest texel, an axis-aligned one is stretched bilinearly onto its rectangle cut to whole
// pixels, colours multiply the texels. The background material is worked out in blocks of 2 x 2
// pixels. Stretched copies of sprites drawn axis-aligned are cached by sprite, version, size and
// mirroring.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

struct SDL_Renderer;

namespace engine {

class Material;

class SoftwareFrame {
public:
    /// The renderer must outlive this object.
    explicit SoftwareFrame(SDL_Renderer* renderer);
    ~SoftwareFrame();
    SoftwareFrame(const SoftwareFrame&) = delete;
    SoftwareFrame& operator=(const SoftwareFrame&) = delete;

    /// Starts a frame of this size in pixels on the opaque background colour; `frame` counts the
    /// draws, for the cache. False when the texture cannot be made or locked: draw through SDL then.
    bool begin(int width, int height, Color background, long frame);
    /// Copies the frame onto the renderer's target (it does not present).
    void end();

    /// A rectangle from (x0, y0) to (x1, y1) in the map's source space, its texture's top row at
    /// y1 (sources are y up), tinted; flipX and flipY mirror the texture. A sprite without pixels
    /// is a solid rectangle of the tint. `kept` is the sprite again when its stretch may be kept
    /// for the next frames (not for particles, whose sizes change every frame).
    void quad(const Affine2& m, float x0, float y0, float x1, float y1, Color tint, const Sprite* sprite, bool flipX,
              bool flipY, const SpritePtr& kept = {});
    /// The same rectangle with a background material (see SceneRenderer.h).
    void backgroundQuad(const Affine2& m, float x0, float y0, float x1, float y1, Color tint, const Material& material,
                        const Sprite* sprite, bool flipX, bool flipY);

    /// Releases the stretches last used more than `unusedFrames` draws before `frame`.
    void evictUnused(long frame, long unusedFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
