#include "engine/backend/web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/backend/web/PageCalls.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;  // a bitmap unused this long is released
constexpr int kDotPixels = 32;           // the plain particle dot
constexpr int kNoTexture = -1;

// Command codes, as page.js reads them.
enum Op : int { kClear = 0, kImage = 1, kGradient = 2, kText = 3 };

/// The map from a picture's unit square (u right, v down, its top row at v = 0) onto the
/// rectangle (x0, y0)-(x1, y1) of a y-up source space, the top row at y1; the flips mirror the
/// picture, not the rectangle.
Affine2 unitOnto(float x0, float y0, float x1, float y1, bool flipX = false, bool flipY = false) {
    const float w = x1 - x0, h = y1 - y0;
    return {flipX ? -w : w, 0, 0, flipY ? h : -h, flipX ? x1 : x0, flipY ? y0 : y1, 0, 1};
}

}  // namespace

struct CanvasRenderer::Impl {
    long frame = 0;
    Counts counts;
    std::vector<std::string> texts, previousTexts;

    struct Bitmap {
        SpritePtr sprite;  // held so the pointer key cannot be reused while cached
        std::uint32_t version = 0;
        int id = kNoTexture;
        int width = 0, height = 0;
        long lastUsed = 0;
    };
    std::unordered_map<const Sprite*, Bitmap> bitmaps;
    int nextId = 1;
    int dotId = kNoTexture;

    std::vector<float> commands;
    std::string chars;
    DrawList list;
    std::vector<UiElement> ui;

    Impl() { makeDot(); }

    ~Impl() {
        for (auto& [key, b] : bitmaps) rw_canvas_texture_free(b.id);
        if (dotId != kNoTexture) rw_canvas_texture_free(dotId);
    }

    void makeDot() {
        const std::vector<std::uint8_t> pixels = particleDotPixels(kDotPixels);
        dotId = nextId++;
        rw_canvas_texture(dotId, kDotPixels, kDotPixels, pixels.data());
    }

    /// The page's bitmap of a sprite with pixels, made or refreshed as needed.
    int bitmapOf(const SpritePtr& sprite) {
        if (!sprite || !sprite->hasPixels()) return kNoTexture;
        Bitmap& b = bitmaps[sprite.get()];
        if (b.id == kNoTexture) {
            b.id = nextId++;
            b.sprite = sprite;
            b.version = sprite->version + 1;  // forces the first upload
        }
        if (b.version != sprite->version || b.width != sprite->width || b.height != sprite->height) {
            rw_canvas_texture(b.id, sprite->width, sprite->height, sprite->pixels.data());
            b.version = sprite->version;
            b.width = sprite->width;
            b.height = sprite->height;
        }
        b.lastUsed = frame;
        return b.id;
    }

    void evictUnused() {
        if (frame % 60 != 0) return;
        for (auto it = bitmaps.begin(); it != bitmaps.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                rw_canvas_texture_free(it->second.id);
                it = bitmaps.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- commands -------------------------------------------------------------------------------

    void put(std::initializer_list<float> values) { commands.insert(commands.end(), values); }
    void putMatrix(const Affine2& m) { put({m.a, m.b, m.c, m.d, m.tx, m.ty}); }
    void putColor(Color c) { put({c.r, c.g, c.b, c.a}); }

    void image(int bitmap, const Affine2& unitToCanvas, Color c) {
        put({static_cast<float>(kImage), static_cast<float>(bitmap)});
        putMatrix(unitToCanvas);
        putColor(c);
    }

    /// A sprite drawn with a background material: its picture scrolled by "_UVXOffset" and
    /// "_UVYOffset" (shares of the picture; it repeats), tinted by a gradient from "_Color" to
    /// "_Color2" turned by "_Angle" degrees and moved by "_Offset", as SceneRenderer draws it.
    /// The gradient belongs to the rectangle, so it is given in the picture's pixels with the
    /// flips undone: a canvas linear gradient from p0 (first colour) to p1, clamped beyond both.
    void gradient(int bitmap, int width, int height, const Affine2& unitToCanvas, Color tint, const Material& mat,
                  bool flipX, bool flipY) {
        const Color c1 = mat.getColor("_Color"), c2 = mat.getColor("_Color2");
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float w = bitmap == kNoTexture ? 1.0f : static_cast<float>(width);
        const float h = bitmap == kNoTexture ? 1.0f : static_cast<float>(height);
        // Across the rectangle (s right, t up, 0..1) the mix is 0.5 + (s-0.5)cos + (t-0.5)sin + offset.
        const float gx = std::cos(angle) * (flipX ? -1.0f : 1.0f) / w;
        const float gy = std::sin(angle) * (flipY ? 1.0f : -1.0f) / h;
        const float g2 = gx * gx + gy * gy;
        const float atCentre = 0.5f + offset;
        const float p0x = w / 2 - atCentre * gx / g2, p0y = h / 2 - atCentre * gy / g2;
        // At (x, y) the pattern shows the picture's pixel (x + uvx w, y - uvy h): the offsets move
        // the picture with v up, as the material's user sees it.
        const float shiftX = -mat.getFloat("_UVXOffset") * w, shiftY = mat.getFloat("_UVYOffset") * h;
        put({static_cast<float>(kGradient), static_cast<float>(bitmap)});
        putMatrix(unitToCanvas);
        putColor(tint);
        put({c1.r * tint.r, c1.g * tint.g, c1.b * tint.b, c2.r * tint.r, c2.g * tint.g, c2.b * tint.b});
        put({p0x, p0y, p0x + gx / g2, p0y + gy / g2, shiftX, shiftY, c1.a, c2.a});
    }

    // --- the world ------------------------------------------------------------------------------

    void drawSprite(const SpriteRenderer& r, const Affine2& view) {
        const Sprite& sprite = *r.sprite;
        const SpriteRect q = spriteRect(sprite);
        const Affine2 m = view * r.transform().localToWorld() * unitOnto(q.x0, q.y0, q.x1, q.y1, r.flipX, r.flipY);
        const int bitmap = bitmapOf(r.sprite);
        if (const Material* mat = gradientMaterial(r))
            gradient(bitmap, sprite.width, sprite.height, m, r.color, *mat, r.flipX, r.flipY);
        else
            image(bitmap, m, r.color);
        ++counts.sprites;
    }

    void drawParticles(const ParticleSystem& system, const Affine2& view) {
        int bitmap = bitmapOf(system.sprite);
        if (bitmap == kNoTexture) bitmap = dotId;
        for (int i = 0; i < system.particleCount(); ++i) {
            const Particle& p = system.particle(i);
            const float half = system.sizeOf(p) / 2;
            const Color c = system.colorOf(p);
            if (half <= 0 || c.a <= 0) continue;
            const Vec2 at{p.position.x, p.position.y};
            image(bitmap, view * unitOnto(at.x - half, at.y - half, at.x + half, at.y + half), c);
            ++counts.particles;
        }
    }

    // --- the UI ---------------------------------------------------------------------------------

    void drawText(const UiElement& e, const Text& text, const Affine2& flip) {
        const Color c = uiDrawColor(e, text.color);
        if (text.text.empty() || c.a <= kUiVisibleAlpha || e.scaleFactor <= 0) return;
        const float pixels = std::max(1.0f, std::round(text.fontSize * e.scaleFactor));
        const float wrap = std::round(std::fabs(e.frame.size.x) * e.scaleFactor);
        // Canvas pixels about the box centre, y down: where the browser lays out the lines.
        const float k = 1 / e.scaleFactor;
        const Affine2 m = flip * e.frame.toScreen * Affine2{k, 0, 0, -k, 0, 0, 0, 1};
        const float align = text.alignment == TextAlignment::Left    ? 0.0f
                            : text.alignment == TextAlignment::Right ? 2.0f
                                                                     : 1.0f;
        put({static_cast<float>(kText), static_cast<float>(chars.size()), static_cast<float>(text.text.size())});
        putMatrix(m);
        put({pixels, wrap, align, e.frame.size.x / 2 * e.scaleFactor});
        putColor(c);
        chars += text.text;
        texts.push_back(text.text);
        ++counts.texts;
    }

    void drawUi(World& world, int width, int height) {
        collectUiElements(world, width, height, ui);
        const Affine2& flip = list.screenToPixels();
        for (const UiElement& e : ui) {
            if (const Image* img = e.object->getComponent<Image>(); img && img->enabled()) {
                const Color c = uiDrawColor(e, img->color);
                if (c.a > kUiVisibleAlpha) {
                    const Vec2 half = e.frame.size * 0.5f;
                    image(bitmapOf(img->sprite), flip * e.frame.toScreen * unitOnto(-half.x, -half.y, half.x, half.y),
                          c);
                    ++counts.uiImages;
                }
            }
            if (const Text* text = e.object->getComponent<Text>(); text && text->enabled()) drawText(e, *text, flip);
        }
    }

    void drawGui() {
        for (const GuiQuad* q : list.guiQuads()) {
            image(bitmapOf(q->texture), list.screenToPixels() * unitOnto(q->x, q->y, q->x + q->width, q->y + q->height),
                  q->color);
            ++counts.guiQuads;
        }
    }

    void draw(World& world, int width, int height) {
        ++frame;
        counts = {};
        std::swap(texts, previousTexts);
        texts.clear();
        commands.clear();
        chars.clear();
        if (width <= 0 || height <= 0) return;
        list.build(world, width, height);
        const Color bg = list.background();
        put({static_cast<float>(kClear), bg.r, bg.g, bg.b});
        for (const DrawItem& item : list.items()) {
            if (item.sprite)
                drawSprite(*item.sprite, list.worldToPixels());
            else
                drawParticles(*item.particles, list.worldToPixels());
        }
        drawUi(world, width, height);
        drawGui();
        rw_canvas_draw(commands.data(), static_cast<int>(commands.size()), chars.data());
        if (texts != previousTexts) publishTexts();
        evictUnused();
    }

    /// The labels go to the page as well, where screen readers (and tests) read them.
    void publishTexts() {
        std::string joined;
        for (const auto& t : texts) {
            joined += t;
            joined += '\n';
        }
        rw_page_texts(joined.data(), static_cast<int>(joined.size()));
    }
};

CanvasRenderer::CanvasRenderer() : impl_(std::make_unique<Impl>()) {}
CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::draw(World& world, int width, int height) { impl_->draw(world, width, height); }
const CanvasRenderer::Counts& CanvasRenderer::lastCounts() const { return impl_->counts; }
const std::vector<std::string>& CanvasRenderer::lastTexts() const { return impl_->texts; }

}  // namespace engine
