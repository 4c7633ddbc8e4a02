#pragma once
// SDL's software renderer drawing a world into a surface in memory through the scene renderer, as
// the off-screen pictures and the window without a graphics device do.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/core/World.h"

namespace picturetest {

class SoftwarePicture {
public:
    SoftwarePicture(int width, int height) : width_(width), height_(height) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (renderer_) scene_ = std::make_unique<engine::SceneRenderer>(renderer_);
    }
    ~SoftwarePicture() {
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SoftwarePicture(const SoftwarePicture&) = delete;
    SoftwarePicture& operator=(const SoftwarePicture&) = delete;

    bool ok() const { return scene_ != nullptr; }
    /// The renderer the draws go through (valid when ok()).
    engine::SceneRenderer& scene() { return *scene_; }

    /// ARGB8888 pixels, top row first.
    std::vector<std::uint32_t> draw(engine::World& world) {
        scene_->draw(world, width_, height_);
        SDL_RenderFlush(renderer_);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
            std::copy_n(reinterpret_cast<const std::uint32_t*>(row), width_,
                        pixels.begin() + static_cast<std::ptrdiff_t>(y) * width_);
        }
        return pixels;
    }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::SceneRenderer> scene_;
};

}  // namespace picturetest
