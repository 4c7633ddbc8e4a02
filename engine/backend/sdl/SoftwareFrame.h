#pragma once
// The frame drawn on the CPU on SDL's software renderer (the pictures, and windows without a GPU):
// a frame target (engine/render/FrameTarget.h) that fills one frame-sized ARGB8888 streaming
// texture, copied unblended onto the renderer's target at the end (internal to the SDL backend).
//
// It follows SDL's own sampling, blending and rounding rules, so the picture is the one SDL's
// software renderer would draw to a pixel or so at edges, several times quicker: a turned quad takes
// the nearest texel, an axis-aligned one is stretched bilinearly onto its rectangle cut to whole
// pixels, colours multiply the texels. The background material is worked out in blocks of 2 x 2
// pixels. A stretch is walked per texel column: runs of pixels that mix to one colour are drawn
// as spans, only the rest is filtered per pixel; the spans of sprites drawn axis-aligned are kept
// by sprite, version, size and mirroring.
#include <memory>

#include "engine/render/FrameTarget.h"

struct SDL_Renderer;

namespace engine {

class TextPictures;

class SoftwareFrame : public FrameTarget {
public:
    /// Both must outlive this object; `texts` keeps the pictures' pixels.
    SoftwareFrame(SDL_Renderer* renderer, TextPictures& texts);
    ~SoftwareFrame() override;
    SoftwareFrame(const SoftwareFrame&) = delete;
    SoftwareFrame& operator=(const SoftwareFrame&) = delete;

    /// Makes ready a frame of this size in pixels; `frame` counts the draws, for the cache. False
    /// when the texture cannot be made or locked: draw through SDL's geometry then.
    bool lock(int width, int height, long frame);
    void begin(Color background) override;
    void quad(const DrawQuad& quad) override;
    /// Axis-aligned, opaque, over the whole frame, and every texel that a pixel's filtering takes
    /// opaque: the failure dot grown over the screen.
    bool hidesAll(const DrawQuad& quad) override;
    /// Worked out in blocks of 2 x 2 pixels.
    void gradientQuad(const DrawQuad& quad, const Material& material) override;
    void text(const DrawText& text) override;
    /// Copies the frame onto the renderer's target (it does not present).
    void end() override;

    /// Releases the stretches last used more than `unusedFrames` draws ago.
    void evictUnused(long unusedFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
