#pragma once
// Pictures of the world without a display: SDL's software renderer drawing into a surface in
// memory, with the same SceneRenderer the window uses. Needs no SDL_Init and no video driver.
// As a host its frames are those of the simulated clock; render() draws the one asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/SimulatedClock.h"

namespace engine {

class World;

class OffscreenPicture final : public SimulatedClock {
public:
    OffscreenPicture(int width, int height);
    ~OffscreenPicture() override;
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    /// False when the surface or the renderer could not be made; error() says why.
    bool ok() const;
    const std::string& error() const;
    int width() const { return width_; }
    int height() const { return height_; }

    /// Draws the world's current state and returns it as RGBA8 pixels, top row first, opaque.
    /// Empty when !ok().
    std::vector<std::uint8_t> render(World& world);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

}  // namespace engine
