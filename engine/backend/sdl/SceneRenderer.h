#pragma once
// Draws one frame of a World onto an SDL renderer: the window and the off-screen pictures share
// this one implementation.
//
// Drawing order: the main camera's background colour; every active sprite renderer and particle
// system through the main camera, by sortingOrder (higher in front), then z (lower in front), then
// creation order; the UI trees on top (canvases by sorting order, canvas-group alpha); last the
// immediate-mode GUI quads. Without a main camera only the UI and the GUI quads are drawn, on black.
//
// A sprite without pixels (artwork not drawn yet) shows as a solid rectangle of its renderer's
// colour, sized by the sprite's world size, so pictures are never blank. A material with "_Color"
// and "_Color2" is a background material: its sprite's texture, repeating and scrolled by
// "_UVXOffset" and "_UVYOffset" (shares of the sprite), tinted by a linear gradient between the
// two colours, turned by "_Angle" degrees and shifted by "_Offset" (a share of the sprite).
//
// On SDL's software renderer (the pictures, and windows without a GPU) the whole frame is drawn
// on the CPU instead, in the same order, by SoftwareFrame (SoftwareFrame.h).
//
// Textures of sprites and texts are cached by identity and version (and the software frame keeps
// its own stretched copies of sprites); entries unused for a while are released. Nothing here
// presents: the caller does.
#include <memory>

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

    /// What the last draw did, for tests and the frame statistics.
    struct Counts {
        int sprites = 0, particles = 0, uiImages = 0, texts = 0, guiQuads = 0;
    };
    const Counts& lastCounts() const;
    bool hasFont() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
