#include "engine/backend/sdl/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backend/sdl/GeometryFrame.h"
#include "engine/backend/sdl/SoftwareFrame.h"
#include "engine/backend/sdl/TextPictures.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;  // a texture unused this long is released
// Laying out a label takes SDL_ttf a few tenths of a millisecond, and a popup shows several at
// once: labels that are not shown (an inactive popup's, one faded out) are laid out ahead, one in
// a draw whose own work was short, or one every kAheadScanFrames draws however long they take.
// Every kAheadScanFrames draws the scene is looked over for labels not laid out yet.
constexpr long kAheadScanFrames = 30;
constexpr double kAheadWithinSeconds = 0.0015;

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

    struct Label {
        int pixels, wrapWidth;
        TextAlignment alignment;
        std::string text;
    };
    std::vector<Label> ahead;  // labels to lay out before they are shown, the next last
    long lastScan = -kAheadScanFrames, lastAhead = 0;

    explicit Impl(SDL_Renderer* r) : renderer(r), texts(r, isSoftware(r)), geometry(r, texts) {
        if (isSoftware(r)) software = std::make_unique<SoftwareFrame>(r, texts);
    }

    /// The labels of every canvas, shown or not, that are not laid out yet; the others are kept.
    void scanLabels(World& world, int width, int height) {
        lastScan = frame;
        ahead.clear();
        for (const auto& object : world.objects()) {
            const Text* text = object->getComponent<Text>();
            if (!text || text->text.empty() || object->destroyRequested()) continue;
            UiFrame box;
            const float scale = uiScaleFactor(*object, width, height);
            if (scale <= 0 || !resolveUiFrame(*object, width, height, box)) continue;
            const int pixels = labelPixels(*text, scale), wrap = labelWrapWidth(box, scale);
            if (texts.keep(pixels, wrap, text->alignment, text->text)) continue;
            const bool queued = std::any_of(ahead.begin(), ahead.end(), [&](const Label& l) {
                return l.pixels == pixels && l.wrapWidth == wrap && l.alignment == text->alignment &&
                       l.text == text->text;
            });
            if (!queued) ahead.push_back({pixels, wrap, text->alignment, text->text});
        }
        std::reverse(ahead.begin(), ahead.end());  // in the scene's order
    }

    void layOutAhead(World& world, int width, int height, std::uint64_t start) {
        if (frame - lastScan >= kAheadScanFrames) scanLabels(world, width, height);
        if (ahead.empty()) return;
        const double took = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                            static_cast<double>(SDL_GetPerformanceFrequency());
        if (took >= kAheadWithinSeconds && frame - lastAhead < kAheadScanFrames) return;
        const Label& label = ahead.back();
        texts.layOutAhead(label.pixels, label.wrapWidth, label.alignment, label.text);
        ahead.pop_back();
        lastAhead = frame;
    }

    void draw(World& world, int width, int height) {
        const std::uint64_t start = SDL_GetPerformanceCounter();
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
        if (texts.hasFont()) layOutAhead(world, width, height, start);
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
long SceneRenderer::labelsLaidOut() const { return impl_->texts.layouts(); }

}  // namespace engine
