#include "engine/backend/web/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/backend/web/PageCalls.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;  // a bitmap unused this long is released
constexpr int kNoTexture = -1;

// Command codes, as page.js reads them.
enum Op : int { kClear = 0, kImage = 1, kGradient = 2, kText = 3, kTextAhead = 4 };

/// The label with its first number moved by `by` ("Level 2 / 999" by 1: "Level 3 / 999"); empty
/// when it has none, or none below a billion, or the number would fall below 1.
std::string withCountMoved(const std::string& text, int by) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto first = std::find_if(text.begin(), text.end(), digit);
    const auto last = std::find_if_not(first, text.end(), digit);
    if (first == last || last - first > 9) return {};
    int n = 0;
    for (auto c = first; c != last; ++c) n = n * 10 + (*c - '0');
    if (n + by < 1) return {};
    return std::string(text.begin(), first) + std::to_string(n + by) + std::string(last, text.end());
}

/// The map from a picture's unit square (u right, v down, its top row at v = 0) onto the
/// rectangle (x0, y0)-(x1, y1) of a y-up source space, the top row at y1; the flips mirror the
/// picture, not the rectangle.
Affine2 unitOnto(float x0, float y0, float x1, float y1, bool flipX = false, bool flipY = false) {
    const float w = x1 - x0, h = y1 - y0;
    return {flipX ? -w : w, 0, 0, flipY ? h : -h, flipX ? x1 : x0, flipY ? y0 : y1, 0, 1};
}

}  // namespace

struct CanvasRenderer::Impl : FrameTarget {
    long frame = 0;
    Counts counts;
    std::vector<std::string> texts, previousTexts;

    struct Bitmap {
        SpritePtr sprite;  // held so the pointer key cannot be reused while cached
        std::uint32_t version = 0;
        int id = kNoTexture;
        int width = 0, height = 0;
        long lastUsed = 0;
        bool pinned = false;  // preloaded: kept however long unused
    };
    std::unordered_map<const Sprite*, Bitmap> bitmaps;
    int nextId = 1;

    std::vector<float> commands;
    std::string chars;
    DrawList list;

    ~Impl() override {
        for (auto& [key, b] : bitmaps) rw_canvas_texture_free(b.id);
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
            if (!it->second.pinned && frame - it->second.lastUsed > kEvictAfterFrames) {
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

    static Affine2 unitToCanvas(const DrawQuad& q) {
        return q.toPixels * unitOnto(q.rect.x0, q.rect.y0, q.rect.x1, q.rect.y1, q.flipX, q.flipY);
    }

    void begin(Color bg) override { put({static_cast<float>(kClear), bg.r, bg.g, bg.b}); }

    void quad(const DrawQuad& q) override {
        put({static_cast<float>(kImage), static_cast<float>(bitmapOf(q.picture))});
        putMatrix(unitToCanvas(q));
        putColor(q.tint);
    }

    /// The gradient belongs to the rectangle, so it is given in the picture's pixels with the
    /// flips undone: a canvas linear gradient from p0 (first colour) to p1, clamped beyond both.
    void gradientQuad(const DrawQuad& q, const Material& mat) override {
        const int bitmap = bitmapOf(q.picture);
        const Color c1 = mat.getColor("_Color"), c2 = mat.getColor("_Color2"), tint = q.tint;
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float w = bitmap == kNoTexture ? 1.0f : static_cast<float>(q.picture->width);
        const float h = bitmap == kNoTexture ? 1.0f : static_cast<float>(q.picture->height);
        // Across the rectangle (s right, t up, 0..1) the mix is 0.5 + (s-0.5)cos + (t-0.5)sin + offset.
        const float gx = std::cos(angle) * (q.flipX ? -1.0f : 1.0f) / w;
        const float gy = std::sin(angle) * (q.flipY ? 1.0f : -1.0f) / h;
        const float g2 = gx * gx + gy * gy;
        const float atCentre = 0.5f + offset;
        const float p0x = w / 2 - atCentre * gx / g2, p0y = h / 2 - atCentre * gy / g2;
        // At (x, y) the pattern shows the picture's pixel (x + uvx w, y - uvy h): the offsets move
        // the picture with v up, as the material's user sees it.
        const float shiftX = -mat.getFloat("_UVXOffset") * w, shiftY = mat.getFloat("_UVYOffset") * h;
        put({static_cast<float>(kGradient), static_cast<float>(bitmap)});
        putMatrix(unitToCanvas(q));
        putColor(tint);
        put({c1.r * tint.r, c1.g * tint.g, c1.b * tint.b, c2.r * tint.r, c2.g * tint.g, c2.b * tint.b});
        put({p0x, p0y, p0x + gx / g2, p0y + gy / g2, shiftX, shiftY, c1.a, c2.a});
    }

    void text(const DrawText& t) override {
        putText(kText, t, t.text);
        texts.push_back(t.text);
        // A label that shows a count (the level, a countdown) is likely to show the next or the
        // previous one soon, in a frame that has much else to do (a level's set-up): the page
        // makes those labels ahead, one a frame, and keeps them while they are asked for.
        for (const int by : {1, -1})
            if (const std::string near = withCountMoved(t.text, by); !near.empty()) putText(kTextAhead, t, near);
    }

    void putText(Op op, const DrawText& t, const std::string& text) {
        // Canvas pixels about the box centre, y down: where the browser lays out the lines.
        const float k = 1 / t.scaleFactor;
        const Affine2 m = t.boxToPixels * Affine2{k, 0, 0, -k, 0, 0, 0, 1};
        const float align = t.alignment == TextAlignment::Left    ? 0.0f
                            : t.alignment == TextAlignment::Right ? 2.0f
                                                                  : 1.0f;
        put({static_cast<float>(op), static_cast<float>(chars.size()), static_cast<float>(text.size())});
        putMatrix(m);
        put({static_cast<float>(t.pixels), static_cast<float>(t.wrapWidth), align, t.boxWidth / 2 * t.scaleFactor});
        putColor(t.color);
        chars += text;
    }

    void end() override { rw_canvas_draw(commands.data(), static_cast<int>(commands.size()), chars.data()); }

    void draw(World& world, int width, int height) {
        ++frame;
        counts = {};
        std::swap(texts, previousTexts);
        texts.clear();
        commands.clear();
        chars.clear();
        if (width <= 0 || height <= 0) return;
        list.build(world, width, height);
        counts = list.draw(*this);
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
void CanvasRenderer::preload(const std::vector<SpritePtr>& sprites) {
    for (const SpritePtr& s : sprites)
        if (impl_->bitmapOf(s) != kNoTexture) impl_->bitmaps[s.get()].pinned = true;
}
const CanvasRenderer::Counts& CanvasRenderer::lastCounts() const { return impl_->counts; }
const std::vector<std::string>& CanvasRenderer::lastTexts() const { return impl_->texts; }

}  // namespace engine
