#include "engine/backend/sdl/SceneRenderer.h"

#include <SDL.h>

#include "engine/backend/sdl/GeometryFrame.h"
#include "engine/backend/sdl/SoftwareFrame.h"
#include "engine/backend/sdl/TextPictures.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;  // a texture unused this long is released

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

struct SceneRenderer::Impl {
    SDL_Renderer* renderer;
    long frame = 0;
    Counts counts;
    DrawList list;
    TextPictures texts;
    GeometryFrame geometry;
    std::unique_ptr<SoftwareFrame> software;  // on SDL's software renderer only

    explicit Impl(SDL_Renderer* r) : renderer(r), texts(r, isSoftware(r)), geometry(r, texts) {
        if (isSoftware(r)) software = std::make_unique<SoftwareFrame>(r, texts);
    }

    void draw(World& world, int width, int height) {
        ++frame;
        counts = {};
        if (width <= 0 || height <= 0) return;
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        texts.startFrame(world.log(), frame);
        geometry.startFrame(frame);
        list.build(world, width, height);
        FrameTarget& target =
            software && software->lock(width, height, frame) ? static_cast<FrameTarget&>(*software) : geometry;
        counts = list.draw(target);
        if (frame % 60 == 0) {
            geometry.evictUnused(kEvictAfterFrames);
            if (software) software->evictUnused(kEvictAfterFrames);
            texts.evictUnused(kEvictAfterFrames);
        }
    }
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::draw(World& world, int width, int height) { impl_->draw(world, width, height); }
const SceneRenderer::Counts& SceneRenderer::lastCounts() const { return impl_->counts; }
bool SceneRenderer::hasFont() const { return impl_->texts.hasFont(); }

}  // namespace engine
