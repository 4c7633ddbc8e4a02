#include "engine/backend/web/CanvasRenderer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/backend/web/PageCalls.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;       // a bitmap unused this long is released
constexpr long kLabelEvictAfterFrames = 120;  // labels change more often: a score, a count
constexpr int kNoTexture = -1;

// The 2D canvas's command codes, as page.js reads them.
enum Op : int { kClear = 0, kImage = 1, kGradient = 2, kText = 3 };

// WebGL: four vertices a quad, drawn as two triangles through the page's fixed index list;
// batches of kBatchFloats floats (page.js, rw_gl_draw).
constexpr int kBatchFloats = 20;
constexpr float kSpriteProgram = 0, kGradientProgram = 1;  // a batch's first float
// The page's index list has 16-bit indices: so many quads a frame at most.
constexpr std::size_t kMaxQuads = 16384;

/// x y in canvas pixels (y down), u v, and the colour premultiplied by its alpha, a byte each
/// (red first), 20 bytes.
struct Vertex {
    float x, y, u, v;
    std::uint32_t rgba;
};
static_assert(sizeof(Vertex) == 20);

/// The tint premultiplied by its alpha, as a Vertex holds it.
std::uint32_t colorBytes(Color c) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float channels[4] = {c.r * a, c.g * a, c.b * a, a};
    std::uint32_t bytes = 0;
    for (int k = 3; k >= 0; --k)
        bytes = bytes << 8 | static_cast<std::uint32_t>(std::clamp(channels[k], 0.0f, 1.0f) * 255 + 0.5f);
    return bytes;
}

// The atlas of the preloaded pictures (WebGL): so many pixels wide, each picture in a frame of
// its own edge pixels kAtlasPad wide, so that neither bilinear filtering nor the first mipmap
// levels reach a neighbour; rows of pictures as high as their tallest. A picture that does not
// fit, or whose pixels change, gets a texture of its own.
constexpr int kAtlasWidth = 2048, kAtlasMaxHeight = 2048, kAtlasPad = 8;

/// Where a picture is on its texture: u and v of its top-left and bottom-right corners.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

/// The picture's pixels inside a frame of copies of its edge pixels, pad pixels wide.
std::vector<std::uint8_t> padded(const Sprite& s, int pad) {
    const int w = s.width + 2 * pad, h = s.height + 2 * pad;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - pad, 0, s.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - pad, 0, s.width - 1);
            std::copy_n(&s.pixels[(static_cast<std::size_t>(sy) * s.width + sx) * 4], 4,
                        &out[(static_cast<std::size_t>(y) * w + x) * 4]);
        }
    }
    return out;
}

int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

/// The map from a picture's unit square (u right, v down, its top row at v = 0) onto the
/// rectangle (x0, y0)-(x1, y1) of a y-up source space, the top row at y1; the flips mirror the
/// picture, not the rectangle.
Affine2 unitOnto(float x0, float y0, float x1, float y1, bool flipX = false, bool flipY = false) {
    const float w = x1 - x0, h = y1 - y0;
    return {flipX ? -w : w, 0, 0, flipY ? h : -h, flipX ? x1 : x0, flipY ? y0 : y1, 0, 1};
}

Affine2 unitToCanvas(const DrawQuad& q) {
    return q.toPixels * unitOnto(q.rect.x0, q.rect.y0, q.rect.x1, q.rect.y1, q.flipX, q.flipY);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// A canvas linear gradient from p0 (first colour) to p1, clamped beyond both, in the picture's
/// pixels with the flips undone: the gradient belongs to the rectangle.
struct Gradient {
    float pictureWidth, pictureHeight;
    Color c1, c2;  // times the tint's colour
    float p0x, p0y, p1x, p1y;
    float shiftX, shiftY;  // at (x, y) the pattern shows the picture's pixel (x - shiftX, y - shiftY)

    Gradient(const DrawQuad& q, const Material& mat, bool hasPicture) {
        const Color first = mat.getColor("_Color"), second = mat.getColor("_Color2"), tint = q.tint;
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float w = hasPicture ? static_cast<float>(q.picture->width) : 1.0f;
        const float h = hasPicture ? static_cast<float>(q.picture->height) : 1.0f;
        // Across the rectangle (s right, t up, 0..1) the mix is 0.5 + (s-0.5)cos + (t-0.5)sin + offset.
        const float gx = std::cos(angle) * (q.flipX ? -1.0f : 1.0f) / w;
        const float gy = std::sin(angle) * (q.flipY ? 1.0f : -1.0f) / h;
        const float g2 = gx * gx + gy * gy;
        const float atCentre = 0.5f + offset;
        pictureWidth = w;
        pictureHeight = h;
        c1 = {first.r * tint.r, first.g * tint.g, first.b * tint.b, first.a};
        c2 = {second.r * tint.r, second.g * tint.g, second.b * tint.b, second.a};
        p0x = w / 2 - atCentre * gx / g2;
        p0y = h / 2 - atCentre * gy / g2;
        p1x = p0x + gx / g2;
        p1y = p0y + gy / g2;
        // The offsets move the picture with v up, as the material's user sees it.
        shiftX = -mat.getFloat("_UVXOffset") * w;
        shiftY = mat.getFloat("_UVYOffset") * h;
    }
};

}  // namespace

struct CanvasRenderer::Impl : FrameTarget {
    bool opened = false, webgl = false, atlasFits = false;
    int generation = 0;  // of the page's WebGL context (rw_canvas_generation)
    long frame = 0;
    // WebGL's frame: the background, the vertices of every quad, and their batches.
    Color background;
    int width = 0, height = 0;  // the canvas's pixels
    std::vector<Vertex> vertices;
    std::vector<float> batches;
    Counts counts;
    // The labels drawn, the first textCount of them this frame's; textsChanged: since the last.
    std::vector<std::string> texts;
    std::size_t textCount = 0;
    bool textsChanged = false;

    /// Which pixels of a sprite a texture holds.
    struct Copy {
        bool made = false;
        std::uint32_t version = 0;
        int width = 0, height = 0;

        bool of(const Sprite& s) const {
            return made && version == s.version && width == s.width && height == s.height;
        }
        void take(const Sprite& s) { *this = {true, s.version, s.width, s.height}; }
    };
    struct Bitmap {
        SpritePtr sprite;     // held so the pointer key cannot be reused while cached
        int id = kNoTexture;  // its own texture's, made when first needed
        Copy own, inAtlas;
        int atlasX = 0, atlasY = 0;  // its frame's top-left corner in the atlas
        long lastUsed = 0;
        bool pinned = false;  // preloaded: kept however long unused
    };
    std::map<const Sprite*, Bitmap> bitmaps;

    /// A label's texture on the WebGL path: the laid-out text in white, made once, and where it
    /// goes in the label's space (canvas pixels about the box centre, y down).
    struct Label {
        std::string text;
        int pixels, wrap;
        float align, halfBox;
        int id;
        float place[4];  // left, top, width, height
        long lastUsed;
    };
    std::vector<Label> labels;
    // Every kAheadFrames frames the page is asked for a moment of idle time, where one label is
    // made ahead of its showing: a shown label's text with its first number one more (a counter
    // going up, such as the next level's "Level N" after a win), so that the frame that sets the
    // next level up finds it made (a label costs milliseconds on a phone). Kept while the label
    // it follows is shown.
    static constexpr long kAheadFrames = 30;
    bool idleAsked = false;

    int atlas = kNoTexture;  // the atlas's page id
    int atlasHeight = 0;
    int nextId = 0;
    std::vector<int> freeIds;  // page ids index an array there: reused, they keep it short

    // The 2D canvas's commands and the labels' characters they point into.
    std::vector<float> commands;
    std::string chars;
    DrawList list;
    // The entries of sprites drawn lately, by the sprite's address, so that most quads find theirs
    // without a search of the map (whose entries stay where they are until erased; eviction
    // empties this).
    static constexpr std::size_t kRecent = 64;
    const Sprite* recentSprites[kRecent] = {};
    Bitmap* recentEntries[kRecent];

    ~Impl() override {
        if (atlas != kNoTexture) rw_canvas_texture_free(atlas);
        for (auto& [key, b] : bitmaps)
            if (b.id != kNoTexture) rw_canvas_texture_free(b.id);
        for (const Label& l : labels) rw_canvas_texture_free(l.id);
    }

    void open() {
        if (opened) return;
        opened = true;
        const int largestTexture = rw_canvas_webgl();
        webgl = largestTexture > 0;
        atlasFits = largestTexture >= std::max(kAtlasWidth, kAtlasMaxHeight);
        generation = rw_canvas_generation();
    }

    int newId() {
        if (freeIds.empty()) return nextId++;
        const int id = freeIds.back();
        freeIds.pop_back();
        return id;
    }

    void freeTexture(int id) {
        rw_canvas_texture_free(id);
        freeIds.push_back(id);
    }

    Bitmap& entryOf(const SpritePtr& sprite) {
        const std::size_t slot = (reinterpret_cast<std::uintptr_t>(sprite.get()) >> 4) % kRecent;
        if (recentSprites[slot] != sprite.get()) {
            Bitmap& b = bitmaps[sprite.get()];
            if (!b.sprite) b.sprite = sprite;
            recentSprites[slot] = sprite.get();
            recentEntries[slot] = &b;
        }
        return *recentEntries[slot];
    }

    /// The page's bitmap of a sprite with pixels, made or refreshed as needed.
    int bitmapOf(const SpritePtr& sprite) {
        if (!sprite || !sprite->hasPixels()) return kNoTexture;
        Bitmap& b = entryOf(sprite);
        if (b.id == kNoTexture) b.id = newId();
        if (!b.own.of(*sprite)) {
            rw_canvas_texture(b.id, sprite->width, sprite->height, sprite->pixels.data());
            b.own.take(*sprite);
        }
        b.lastUsed = frame;
        return b.id;
    }

    /// Where a sprite's pixels are on the page for WebGL: in the atlas while they are those
    /// put there, else on a texture of their own.
    int pictureOf(const SpritePtr& sprite, UvRect& uv) {
        uv = {};
        if (sprite && sprite->hasPixels()) {
            // Once its pixels change, a picture has a texture of its own.
            if (Bitmap& b = entryOf(sprite); b.inAtlas.of(*sprite)) {
                b.lastUsed = frame;
                const float w = kAtlasWidth, h = static_cast<float>(atlasHeight);
                const float x = static_cast<float>(b.atlasX + kAtlasPad), y = static_cast<float>(b.atlasY + kAtlasPad);
                uv = {x / w, y / h, (x + sprite->width) / w, (y + sprite->height) / h};
                return atlas;
            }
        }
        return bitmapOf(sprite);
    }

    /// Packs the pinned pictures (the preloaded ones) into the atlas, in rows, tallest first, and
    /// sends it to the page with its mipmaps: quads of different pictures then share one texture
    /// and one draw call. Those that do not fit get their own textures now.
    void makeAtlas() {
        std::vector<Bitmap*> members;
        for (auto& [key, b] : bitmaps)
            if (atlasFits && b.pinned && b.sprite->hasPixels() && b.sprite->width + 2 * kAtlasPad <= kAtlasWidth)
                members.push_back(&b);
        // Tallest first; among equals by name, so that the atlas is the same on every load.
        std::sort(members.begin(), members.end(), [](const Bitmap* a, const Bitmap* b) {
            return a->sprite->height != b->sprite->height ? a->sprite->height > b->sprite->height
                                                          : a->sprite->name < b->sprite->name;
        });
        int x = 0, y = 0, rowHeight = 0;
        std::vector<Bitmap*> placed;
        for (Bitmap* b : members) {
            const int w = b->sprite->width + 2 * kAtlasPad, h = b->sprite->height + 2 * kAtlasPad;
            if (x + w > kAtlasWidth) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
            if (y + h > kAtlasMaxHeight) continue;
            b->atlasX = x;
            b->atlasY = y;
            x += w;
            rowHeight = std::max(rowHeight, h);
            placed.push_back(b);
        }
        if (!placed.empty()) {
            atlasHeight = powerOfTwoAtLeast(y + rowHeight);  // WebGL 1 makes mipmaps of powers of two only
            if (atlas == kNoTexture) atlas = newId();
            rw_canvas_texture(atlas, kAtlasWidth, atlasHeight, nullptr);
            for (Bitmap* b : placed) {
                const Sprite& s = *b->sprite;
                const std::vector<std::uint8_t> pixels = padded(s, kAtlasPad);
                rw_canvas_texture_part(atlas, b->atlasX, b->atlasY, s.width + 2 * kAtlasPad, s.height + 2 * kAtlasPad,
                                       pixels.data());
                b->inAtlas.take(s);
                if (b->own.made) {  // drawn before the atlas was made
                    rw_canvas_texture_free(b->id);
                    b->own.made = false;
                }
            }
            rw_canvas_texture_mipmaps(atlas);
        }
        for (auto& [key, b] : bitmaps)
            if (b.pinned && !b.inAtlas.of(*b.sprite)) bitmapOf(b.sprite);
    }

    /// A lost (or restored) WebGL context has no textures: every picture goes again, the
    /// preloaded ones at once, the others when next shown; labels are made again when shown.
    void remakeTextures() {
        for (auto& [key, b] : bitmaps) b.own.made = b.inAtlas.made = false;
        makeAtlas();
        for (const Label& l : labels) freeIds.push_back(l.id);
        labels.clear();
    }

    void evictUnused() {
        if (frame % 60 != 0) return;
        for (auto it = bitmaps.begin(); it != bitmaps.end();) {
            if (!it->second.pinned && frame - it->second.lastUsed > kEvictAfterFrames) {
                if (it->second.id != kNoTexture) freeTexture(it->second.id);
                it = bitmaps.erase(it);
                std::fill_n(recentSprites, kRecent, nullptr);
            } else {
                ++it;
            }
        }
        std::erase_if(labels, [&](const Label& l) {
            if (frame - l.lastUsed <= kLabelEvictAfterFrames) return false;
            freeTexture(l.id);
            return true;
        });
    }

    // --- the 2D canvas's commands -----------------------------------------------------------------

    void put(std::initializer_list<float> values) { commands.insert(commands.end(), values); }
    void putMatrix(const Affine2& m) { put({m.a, m.b, m.c, m.d, m.tx, m.ty}); }
    void putColor(Color c) { put({c.r, c.g, c.b, c.a}); }

    // --- WebGL's vertices and batches -------------------------------------------------------------

    /// The unit square mapped by m, in a batch of this program and texture: the last one when it
    /// is the same (sprites only; a gradient has uniforms of its own), else a new one. False,
    /// and nothing drawn, once the frame has kMaxQuads.
    bool putQuad(float program, int texture, const Affine2& m, Color c, const UvRect& uv = {}) {
        const std::size_t quads = vertices.size() / 4;
        if (quads == kMaxQuads) return false;
        const std::size_t last = batches.size();
        if (program != kSpriteProgram || last == 0 || batches[last - kBatchFloats] != kSpriteProgram ||
            batches[last - kBatchFloats + 1] != static_cast<float>(texture)) {
            batches.resize(last + kBatchFloats);
            float* b = &batches[last];
            b[0] = program;
            b[1] = static_cast<float>(texture);
            b[2] = static_cast<float>(quads);
            b[3] = 0;
        }
        batches[batches.size() - kBatchFloats + 3] += 1;
        const std::uint32_t rgba = colorBytes(c);
        // The unit square's corners (u right, v down): top-left, top-right, bottom-left, bottom-right.
        const float x1 = m.tx + m.a, y1 = m.ty + m.b;
        vertices.push_back({m.tx, m.ty, uv.u0, uv.v0, rgba});
        vertices.push_back({x1, y1, uv.u1, uv.v0, rgba});
        vertices.push_back({m.tx + m.c, m.ty + m.d, uv.u0, uv.v1, rgba});
        vertices.push_back({x1 + m.c, y1 + m.d, uv.u1, uv.v1, rgba});
        return true;
    }

    /// The texture of a label, made on the page the first time it is shown.
    const Label& labelOf(const DrawText& t, float align, float halfBox) {
        Label wanted{t.text, t.pixels, t.wrapWidth, align, halfBox, kNoTexture, {}, frame};
        Label* l = find(wanted);
        if (!l) return make(std::move(wanted));
        l->lastUsed = frame;
        return *l;
    }

    Label* find(const Label& wanted) {
        for (Label& l : labels)
            if (l.pixels == wanted.pixels && l.wrap == wanted.wrap && l.align == wanted.align &&
                l.halfBox == wanted.halfBox && l.text == wanted.text)
                return &l;
        return nullptr;
    }

    Label& make(Label wanted) {
        Label& l = labels.emplace_back(std::move(wanted));
        l.id = newId();
        rw_canvas_label(l.id, l.text.data(), static_cast<int>(l.text.size()), l.pixels, l.wrap, l.align, l.halfBox,
                        l.place);
        return l;
    }

    /// In idle time: the labels that follow those shown in the last frame (their texts' first
    /// number one more) kept, and one of them made if none is. They count as used the frame
    /// before, so that nothing follows them in turn.
    void labelsAhead() {
        idleAsked = false;
        bool mayMake = true;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (labels[i].lastUsed != frame) continue;
            Label next = labels[i];
            std::string& text = next.text;
            std::size_t digit = 0;
            while (digit < text.size() && (text[digit] < '0' || text[digit] > '9')) ++digit;
            std::size_t end = digit;
            int number = 0;
            for (; end < text.size() && text[end] >= '0' && text[end] <= '9' && end - digit < 9; ++end)
                number = number * 10 + (text[end] - '0');
            if (end == digit) continue;
            text = text.substr(0, digit) + std::to_string(number + 1) + text.substr(end);
            Label* ahead = find(next);
            if (!ahead && mayMake) {
                ahead = &make(std::move(next));
                mayMake = false;
            }
            if (ahead) ahead->lastUsed = frame - 1;
        }
    }

    // --- the frame target -------------------------------------------------------------------------

    bool mayHideAll() const override { return false; }

    void begin(Color bg) override {
        if (webgl)
            background = bg;
        else
            put({static_cast<float>(kClear), bg.r, bg.g, bg.b});
    }

    void quad(const DrawQuad& q) override {
        if (webgl) {
            UvRect uv;
            const int texture = pictureOf(q.picture, uv);
            putQuad(kSpriteProgram, texture, unitToCanvas(q), q.tint, uv);
            return;
        }
        const int bitmap = bitmapOf(q.picture);
        put({static_cast<float>(kImage), static_cast<float>(bitmap)});
        putMatrix(unitToCanvas(q));
        putColor(q.tint);
    }

    void gradientQuad(const DrawQuad& q, const Material& mat) override {
        const int bitmap = bitmapOf(q.picture);
        const Gradient g(q, mat, bitmap != kNoTexture);
        if (webgl) {
            if (!putQuad(kGradientProgram, bitmap, unitToCanvas(q), Color::white())) return;
            float* u = &batches[batches.size() - kBatchFloats + 4];
            const auto uniforms = [&u](std::initializer_list<float> values) {
                u = std::copy(values.begin(), values.end(), u);
            };
            // page.js's uG: the alphas times the tint's.
            const float tintAlpha = clamp01(q.tint.a);
            uniforms({g.pictureWidth, g.pictureHeight, g.shiftX, g.shiftY});
            uniforms({g.c1.r, g.c1.g, g.c1.b, clamp01(g.c1.a) * tintAlpha});
            uniforms({g.c2.r, g.c2.g, g.c2.b, clamp01(g.c2.a) * tintAlpha});
            uniforms({g.p0x, g.p0y, g.p1x, g.p1y});
            return;
        }
        put({static_cast<float>(kGradient), static_cast<float>(bitmap)});
        putMatrix(unitToCanvas(q));
        putColor(q.tint);
        put({g.c1.r, g.c1.g, g.c1.b, g.c2.r, g.c2.g, g.c2.b});
        put({g.p0x, g.p0y, g.p1x, g.p1y, g.shiftX, g.shiftY, g.c1.a, g.c2.a});
    }

    void text(const DrawText& t) override {
        // Canvas pixels about the box centre, y down: where the browser lays out the lines.
        const float k = 1 / t.scaleFactor;
        const Affine2 m = t.boxToPixels * Affine2{k, 0, 0, -k, 0, 0, 0, 1};
        const float align = t.alignment == TextAlignment::Left    ? 0.0f
                            : t.alignment == TextAlignment::Right ? 2.0f
                                                                  : 1.0f;
        const float halfBox = t.boxWidth / 2 * t.scaleFactor;
        if (textCount == texts.size()) {
            texts.push_back(t.text);
            textsChanged = true;
        } else if (texts[textCount] != t.text) {
            texts[textCount] = t.text;
            textsChanged = true;
        }
        ++textCount;
        if (webgl) {
            const Label& l = labelOf(t, align, halfBox);
            putQuad(kSpriteProgram, l.id, m * Affine2{l.place[2], 0, 0, l.place[3], l.place[0], l.place[1], 0, 1},
                    t.color);
            return;
        }
        put({static_cast<float>(kText), static_cast<float>(chars.size()), static_cast<float>(t.text.size())});
        putMatrix(m);
        put({static_cast<float>(t.pixels), static_cast<float>(t.wrapWidth), align, halfBox});
        putColor(t.color);
        chars += t.text;
    }

    void end() override {
        if (webgl)
            rw_gl_draw(width, height, background.r, background.g, background.b, vertices.data(),
                       static_cast<int>(vertices.size() * sizeof(Vertex)), batches.data(),
                       static_cast<int>(batches.size() / kBatchFloats));
        else
            rw_canvas_draw(commands.data(), static_cast<int>(commands.size()), chars.data());
    }

    void draw(World& world, int canvasWidth, int canvasHeight) {
        width = canvasWidth;
        height = canvasHeight;
        open();
        if (webgl) {
            if (const int g = rw_canvas_generation(); g != generation) {
                generation = g;
                remakeTextures();
            }
        }
        ++frame;
        counts = {};
        textCount = 0;
        textsChanged = false;
        commands.clear();
        chars.clear();
        vertices.clear();
        batches.clear();
        if (width <= 0 || height <= 0) {
            texts.clear();
            return;
        }
        list.build(world, width, height);
        counts = list.draw(*this);
        if (textCount != texts.size()) {
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(textCount), texts.end());
            textsChanged = true;
        }
        if (textsChanged) publishTexts();
        if (webgl && frame % kAheadFrames == 0 && !idleAsked) {
            idleAsked = true;
            rw_canvas_idle(this);
        }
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
    impl_->open();
    for (const SpritePtr& s : sprites)
        if (s && s->hasPixels()) impl_->entryOf(s).pinned = true;
    if (impl_->webgl) {
        impl_->makeAtlas();
        return;
    }
    for (const SpritePtr& s : sprites) impl_->bitmapOf(s);
}
const CanvasRenderer::Counts& CanvasRenderer::lastCounts() const { return impl_->counts; }
const std::vector<std::string>& CanvasRenderer::lastTexts() const { return impl_->texts; }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void rw_canvas_idle_work(void* renderer) {
    static_cast<engine::CanvasRenderer::Impl*>(renderer)->labelsAhead();
}
