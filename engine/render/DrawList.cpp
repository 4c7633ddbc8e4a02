/*
 * Gathers what is visible in a world into sorted lists, then replays them to a frame target.
 * build() must come first: it fixes the two pixel transforms, walks the objects once for world
 * items and canvas roots, and sorts. draw() changes nothing in the list and sends world items, UI
 * and GUI quads in that order. The lists hold plain pointers to renderers, particle systems and
 * quads that the world owns, so those must stay alive and in place between build() and draw().
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/InsertionSort.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr int kDotPixels = 32;

// Turns y up into y down: on a target 100 pixels high, y = 30 becomes 70. x is unchanged.
Affine2 flipToPixels(int height) { return {1, 0, 0, -1, 0, static_cast<float>(height), 0, 1}; }

// The product applies from right to left: move the eye to the origin, undo the camera's turn,
// scale and centre on the target, flip y. Both halves are divisors, so build() calls this only
// when they are positive and finite. Half {10, 5} on 200 x 100 gives 10 pixels per world unit on
// both axes.
Affine2 cameraToPixels(const Camera& camera, Vec2 half, int width, int height) {
    const Vec3 eye = camera.transform().position();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Affine2 toPixels = Affine2::trs({w / 2, h / 2, 0}, 0, {w / (2 * half.x), h / (2 * half.y), 1});
    const Affine2 unturn = Affine2::trs({0, 0, 0}, -camera.transform().rotation(), {1, 1, 1});
    const Affine2 fromEye = Affine2::trs({-eye.x, -eye.y, 0}, 0, {1, 1, 1});
    return flipToPixels(height) * toPixels * unturn * fromEye;
}

}  // namespace

DrawList::DrawList() {
    auto dot = std::make_shared<Sprite>();
    dot->width = dot->height = kDotPixels;
    dot->pixels = particleDotPixels(kDotPixels);
    dot_ = std::move(dot);
}

void DrawList::build(World& world, int width, int height) {
    items_.clear();
    gui_.clear();
    ui_.clear();
    screenToPixels_ = flipToPixels(height);
    Camera* camera = world.mainCamera();
    background_ = camera ? camera->backgroundColor.withAlpha(1) : Color::black();
    // While this stays false no world items are collected, so a worldToPixels_ left from an
    // earlier build is not used for drawing.
    hasCamera_ = false;
    if (camera && width > 0 && height > 0) {
        const Vec2 half = camera->halfExtents(width, height);
        if (half.x > 0 && half.y > 0 && std::isfinite(half.x) && std::isfinite(half.y)) {
            hasCamera_ = true;
            worldToPixels_ = cameraToPixels(*camera, half, width, height);
        }
    }

    // One walk over the objects for both: the world items, and the outermost canvases the UI
    // trees start from.
    roots_.clear();
    const bool ui = width > 0 && height > 0;
    std::size_t sequence = 0;
    for (const auto& object : world.objects()) {
        if (!object->activeInHierarchy() || object->destroyRequested()) continue;
        const float z = hasCamera_ ? object->transform().position().z : 0;
        bool canvasSeen = false;
        for (const auto& component : object->components()) {
            if (component->is<Canvas>()) {
                // The object's first canvas, enabled or not, as getComponent finds it.
                if (!canvasSeen && ui && isUiRoot(*object)) roots_.push_back(object.get());
                // Set even when the object is not a root, so that a second canvas on it cannot add
                // the object to roots_ again.
                canvasSeen = true;
                continue;
            }
            // Comes after the canvas branch because canvases are collected without a camera too,
            // and whether or not they are enabled.
            if (!hasCamera_ || !component->enabled()) continue;
            if (component->is<SpriteRenderer>()) {
                const auto* s = static_cast<const SpriteRenderer*>(component.get());
                if (s->sprite && s->color.a > 0) items_.push_back({s->sortingOrder, z, sequence++, s, nullptr});
            } else if (component->is<ParticleSystem>()) {
                const auto* p = static_cast<const ParticleSystem*>(component.get());
                if (p->particleCount() > 0) items_.push_back({p->sortingOrder, z, sequence++, nullptr, p});
            }
        }
    }
    // std::sort does not keep the order of equal items, so the unique sequence number settles
    // ties; without it, overlapping sprites with equal order and z could swap from frame to frame.
    if (hasCamera_)
        std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.z != b.z) return a.z > b.z;  // farther (higher z) first
            return a.sequence < b.sequence;
        });
    collectUiElements(roots_, width, height, ui_);
    for (const GuiQuad& q : world.gui().quads()) gui_.push_back(&q);
    // Descending depth puts the lowest depth last, so it is drawn over the others.
    insertionSort(gui_, [](const GuiQuad* a, const GuiQuad* b) { return a->depth > b->depth; });
}

DrawCounts DrawList::draw(FrameTarget& target) const {
    DrawCounts counts;
    target.begin(background_);
    for (auto item = items_.begin() + static_cast<std::ptrdiff_t>(firstShown(target)); item != items_.end(); ++item) {
        if (item->sprite) {
            drawSprite(*item->sprite, target);
            ++counts.sprites;
        } else {
            drawParticles(*item->particles, target, counts);
        }
    }
    drawUi(target, counts);
    for (const GuiQuad* q : gui_) {
        // A cover that has faded out is still handed in every frame; blending it over the whole
        // screen would cost a CPU renderer milliseconds for nothing.
        if (q->color.a <= 0) continue;
        target.quad({screenToPixels_, {q->x, q->y, q->x + q->width, q->y + q->height}, q->color, q->texture});
        ++counts.guiQuads;
    }
    target.end();
    return counts;
}

std::size_t DrawList::firstShown(FrameTarget& target) const {
    // Asks the target once up front, which saves the backward search when it could never report a
    // hidden frame.
    if (!target.mayHideAll()) return 0;
    // Searches from the front item backwards, so the first hit leaves the fewest items to draw.
    // Particle systems and gradient sprites do not count as covers. With an index of 0 as the
    // fallback, an empty list simply starts at its end.
    for (std::size_t i = items_.size(); i-- > 0;)
        if (const SpriteRenderer* r = items_[i].sprite; r && target.hidesAll(quadOf(*r)) && !gradientMaterial(*r))
            return i;
    return 0;
}

DrawQuad DrawList::quadOf(const SpriteRenderer& r) const {
    return {worldToPixels_ * r.transform().localToWorld(), spriteRect(*r.sprite), r.color, r.sprite, r.flipX, r.flipY};
}

void DrawList::drawSprite(const SpriteRenderer& r, FrameTarget& target) const {
    const DrawQuad quad = quadOf(r);
    if (const Material* material = gradientMaterial(r))
        target.gradientQuad(quad, *material);
    else
        target.quad(quad);
}

void DrawList::drawParticles(const ParticleSystem& system, FrameTarget& target, DrawCounts& counts) const {
    // A sprite that has no pixels falls back to the dot as well, not only a missing one.
    const SpritePtr& picture = system.sprite && system.sprite->hasPixels() ? system.sprite : dot_;
    for (int i = 0; i < system.particleCount(); ++i) {
        const Particle& p = system.particle(i);
        const float half = system.sizeOf(p) / 2;
        const Color c = system.colorOf(p);
        if (half <= 0 || c.a <= 0) continue;
        const SpriteRect rect{p.position.x - half, p.position.y - half, p.position.x + half, p.position.y + half};
        // Particle positions go straight through the camera transform, so they are taken as world
        // coordinates; the system's own transform is not applied here.
        target.quad({worldToPixels_, rect, c, picture, false, false, false});
        ++counts.particles;
    }
}

void DrawList::drawUi(FrameTarget& target, DrawCounts& counts) const {
    for (const UiElement& e : ui_) {
        // Maps the element's box, centred on its own origin, to target pixels; the image rectangle
        // therefore runs from -half to +half.
        const Affine2 boxToPixels = screenToPixels_ * e.frame.toScreen;
        if (const Image* image = e.object->getComponent<Image>(); image && image->enabled()) {
            const Color c = uiDrawColor(e, image->color);
            if (c.a > kUiVisibleAlpha) {
                const Vec2 half = e.frame.size * 0.5f;
                target.quad({boxToPixels, {-half.x, -half.y, half.x, half.y}, c, image->sprite});
                ++counts.uiImages;
            }
        }
        if (const Text* text = e.object->getComponent<Text>(); text && text->enabled()) {
            const Color c = uiDrawColor(e, text->color);
            // Skips only this element's label; its image has already been handed over, which keeps
            // text above the image.
            if (text->text.empty() || c.a <= kUiVisibleAlpha || e.scaleFactor <= 0) continue;
            target.text({boxToPixels, e.scaleFactor, e.frame.size.x, labelPixels(*text, e.scaleFactor),
                         labelWrapWidth(e.frame, e.scaleFactor), text->alignment, c, text->text});
            ++counts.texts;
        }
    }
}

int labelPixels(const Text& text, float scaleFactor) {
    // Rounded to whole pixels and kept at 1 or more: size 14 at scale 1.5 gives 21, while 14 at
    // 0.01 would round to 0 and becomes 1.
    return std::max(1, static_cast<int>(std::lround(text.fontSize * scaleFactor)));
}

int labelWrapWidth(const UiFrame& frame, float scaleFactor) {
    // The absolute value keeps the wrap width from going negative for a frame with a negative
    // width.
    return static_cast<int>(std::lround(std::fabs(frame.size.x) * scaleFactor));
}

SpriteRect spriteRect(const Sprite& sprite) {
    const Vec2 size = sprite.worldSize();
    // The pivot is a fraction of the size and lands on the origin: a 2 x 4 sprite with pivot {0.5,
    // 0} gives {-1, 0, 1, 4}.
    const float x0 = -sprite.pivot.x * size.x, y0 = -sprite.pivot.y * size.y;
    return {x0, y0, x0 + size.x, y0 + size.y};
}

const Material* gradientMaterial(const SpriteRenderer& renderer) {
    const Material* m = renderer.drawMaterial();
    // Both colours are required; a material with just one of them gives nullptr and the sprite is
    // drawn plainly.
    return m && m->hasProperty("_Color") && m->hasProperty("_Color2") ? m : nullptr;
}

std::vector<std::uint8_t> particleDotPixels(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    const float r = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, hence the 0.5, so the dot is symmetric for even
            // and odd sizes.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
            // Alpha falls from 1 to 0 over the last pixel of the radius. At size 32, pixel (31,
            // 16) lies about 15.51 from the centre, so 16 - 15.51 gives roughly 0.49 and a stored
            // 125; the corners clamp to 0.
            pixels[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(r - d, 0.0f, 1.0f) * 255));
        }
    return pixels;
}

}  // namespace engine
