#pragma once
// Draws one frame of a World onto an SDL renderer: the window and the off-screen pictures share
// this one implementation. What is drawn, and in what order, is the DrawList's
// (engine/render/DrawList.h); here it goes to one of two frame targets: on SDL's software renderer
// (the pictures, and windows without a GPU) the whole frame is drawn on the CPU by SoftwareFrame,
// elsewhere through SDL's geometry calls by GeometryFrame.
//
// Textures of sprites and texts are cached by identity and version (and the software frame keeps
// its own stretched copies of sprites); entries unused for a while are released. Nothing here
// presents: the caller does.
#include <memory>

#include "engine/render/DrawList.h"

struct SDL_Renderer;

namespace engine {

class World;

class SceneRenderer {
public:
    /// The renderer must outlive this object. Looks for the UI font (see FontFinder.h) and writes
    /// one warning to `world`'s log on the first draw when there is none.
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws the world's current state on a target of this size in pixels.
    void draw(World& world, int width, int height);

    using Counts = DrawCounts;
    /// What the last draw did, for tests and the frame statistics.
    const Counts& lastCounts() const;
    bool hasFont() const;
    /// How many labels were laid out so far. Labels not shown yet (an inactive popup's) are laid
    /// out ahead, one in a draw, before they are first drawn.
    long labelsLaidOut() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
