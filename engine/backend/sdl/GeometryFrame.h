#pragma once
// The frame drawn through SDL_Renderer's geometry calls (a GPU renderer): every quad is two
// textured triangles, a particle run one call, a gradient quad a grid of cells (so that the clamp
// at the gradient's ends stays sharp, and no cell spans a seam of the repeating picture).
// Textures of sprites are cached by identity and version (internal to the SDL backend).
#include <memory>

#include "engine/render/FrameTarget.h"

struct SDL_Renderer;

namespace engine {

class TextPictures;

class GeometryFrame : public FrameTarget {
public:
    /// Both must outlive this object.
    GeometryFrame(SDL_Renderer* renderer, TextPictures& texts);
    ~GeometryFrame() override;
    GeometryFrame(const GeometryFrame&) = delete;
    GeometryFrame& operator=(const GeometryFrame&) = delete;

    /// `frame` counts the draws, for the cache.
    void startFrame(long frame);
    void begin(Color background) override;
    void quad(const DrawQuad& quad) override;
    void gradientQuad(const DrawQuad& quad, const Material& material) override;
    void text(const DrawText& text) override;
    void end() override;

    /// Releases the textures last used more than `unusedFrames` draws ago.
    void evictUnused(long unusedFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
