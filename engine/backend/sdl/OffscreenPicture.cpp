/*
 * Draws a World through SceneRenderer into an SDL surface in memory and copies the pixels out. The
 * constructor builds surface, renderer and scene in that order, each on top of the one before, and
 * stops at the first failure with a message in error. The scene therefore exists only when every
 * step worked, which is what ok() tests.
 */
#include "engine/backend/sdl/OffscreenPicture.h"

#include <SDL.h>

#include "engine/backend/sdl/SceneRenderer.h"

namespace engine {

struct OffscreenPicture::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    std::string error;

    ~Impl() {
        scene.reset();  // its textures belong to the renderer
        // The renderer draws into the surface, so it goes before the surface is freed.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

OffscreenPicture::OffscreenPicture(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        impl_->error = "picture size must be positive";
        return;
    }
    // ARGB8888 is what the software renderer blends fastest into.
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl_->surface) {
        impl_->error = std::string("cannot make a picture of that size: ") + SDL_GetError();
        return;
    }
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) {
        impl_->error = std::string("cannot draw off-screen: ") + SDL_GetError();
        return;
    }
    impl_->scene = std::make_unique<SceneRenderer>(impl_->renderer);
}

OffscreenPicture::~OffscreenPicture() = default;

bool OffscreenPicture::ok() const { return impl_->scene != nullptr; }
const std::string& OffscreenPicture::error() const { return impl_->error; }

std::vector<std::uint8_t> OffscreenPicture::render(World& world) {
    std::vector<std::uint8_t> rgba;
    if (!ok()) return rgba;
    impl_->scene->draw(world, width_, height_);
    // SDL may hold draw calls back in a batch; they must be carried out before the pixels are read
    // straight from the surface.
    SDL_RenderFlush(impl_->renderer);
    rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    SDL_Surface* s = impl_->surface;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    SDL_ConvertPixels(width_, height_, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                      width_ * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    // Every fourth byte is alpha, made opaque whatever blending left in the surface.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

}  // namespace engine
