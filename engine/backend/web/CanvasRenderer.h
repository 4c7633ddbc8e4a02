#pragma once
// Draws one frame of a World on the page's canvas: the frame target (engine/render/FrameTarget.h)
// of the page, drawing the DrawList as the desktop's SceneRenderer does. Sprites without pixels
// show as rectangles of their colour.
//
// Through WebGL (where the browser has it) the C++ side writes the frame itself: every quad's four
// vertices (canvas pixels, texture coordinates, the tint premultiplied by its alpha) and batches of
// them, one per run of quads on the same texture; page.js uploads the vertices once and makes a
// draw call a batch. The preloaded pictures share one atlas with mipmaps (each in a frame of its
// own edge pixels), so most of a frame is a few draw calls; the gradient material is a shader of
// its own, each label a texture made once. A lost context stops the drawing; once it is back,
// every texture is made again. On the 2D canvas the C++ side writes drawing commands instead
// (drawImage under each sprite's transform, tinted copies for coloured sprites, fillText for
// labels). Labels are in the browser's bold sans-serif either way. Sprite pixels cross once per
// sprite version and stay on the page until unused for a while.
//
// What a player could see differ from the desktop: text is in the browser's font.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class World;

class CanvasRenderer {
public:
    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    /// Draws the world's current state on the canvas, which is this many pixels.
    void draw(World& world, int width, int height);
    /// Sends these pictures to the page now and keeps them there, used or not: no frame then
    /// waits for one of them (an upload costs milliseconds on a phone).
    void preload(const std::vector<SpritePtr>& sprites);

    using Counts = DrawCounts;
    const Counts& lastCounts() const;
    /// The labels the last frame drew, in drawing order.
    const std::vector<std::string>& lastTexts() const;

    struct Impl;  // public for the page's idle call (rw_canvas_idle_work)

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
