#include "engine/backend/sdl/SoftwareFrame.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/backend/sdl/SdlColor.h"
#include "engine/backend/sdl/TextPictures.h"
#include "engine/render/Material.h"

// SDL's software renderer fills a turned or stretched textured quad at tens of nanoseconds a
// pixel, and walks the whole bounding box of every triangle (a long thin line across the view
// costs as much as a square of its length), so the game scene took some 13 ms a frame there.
// On that renderer the frame is drawn here instead, in the same order (world items, UI, GUI
// quads), into one streaming texture the size of the target that is then copied unblended.
// The rules are SDL's own, so that the pictures stay as they were: a turned
// quad takes the nearest texel, an axis-aligned one is stretched bilinearly onto its rectangle
// cut to whole pixels, colours multiply the texels, blending is source alpha over with SDL's
// rounding (see overPlain() and the ones after it).

namespace engine {
namespace {

const SpritePtr kNoPicture;

// A colour (0..255 a channel, not premultiplied) blended over an opaque ARGB8888 pixel. SDL's
// software renderer rounds differently on each of its paths; the layer follows the path SDL took
// for the same quad, so that both look alike to the last step.

/// x / 255 rounded down: a channel times a channel, both 0..255.
constexpr unsigned mod255(unsigned x) { return x / 255; }

/// An axis-aligned quad in plain white: the texture's own colours.
inline std::uint32_t overPlain(std::uint32_t under, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    auto channel = [a](unsigned dst, unsigned src) {
        return static_cast<std::uint32_t>(static_cast<int>(dst) +
                                          ((static_cast<int>(src) - static_cast<int>(dst)) * static_cast<int>(a) >> 8));
    };
    return 0xFF000000u | (channel((under >> 16) & 255, r) << 16) | (channel((under >> 8) & 255, g) << 8) |
           channel(under & 255, b);
}

/// A tinted or turned quad's texel after prepared(): alpha in the top byte, the colour premultiplied
/// by it. SDL's turned quads blend c a / 255 + under (255 - a) / 255 as well.
inline std::uint32_t overPremultiplied(std::uint32_t under, std::uint32_t p) {
    const unsigned keep = 255 - (p >> 24);
    return 0xFF000000u | ((((p >> 16) & 255) + ((under >> 16) & 255) * keep / 255) << 16) |
           ((((p >> 8) & 255) + ((under >> 8) & 255) * keep / 255) << 8) | ((p & 255) + (under & 255) * keep / 255);
}

/// The background material, which SDL drew as a copied ARGB8888 texture.
inline std::uint32_t overBackground(std::uint32_t under, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    const unsigned keep = 255 - a;
    return 0xFF000000u | (((r * a >> 8) + (((under >> 16) & 255) * keep >> 8)) << 16) |
           (((g * a >> 8) + (((under >> 8) & 255) * keep >> 8)) << 8) | ((b * a >> 8) + ((under & 255) * keep >> 8));
}

#if defined(__SSE2__)
/// x / 255 rounded down in each 16-bit lane, exactly for every x up to 255 * 255.
inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

/// Two pixels made ready (see SoftwareFrame::Impl::prepared()) over two of the layer, in 16-bit
/// lanes. Tinted: overPremultiplied(), where alpha 0 and 255 need no case of their own. Plain:
/// overPlain() as (under (256 - a) + colour a) / 256, the same as under is whole, and the colour
/// itself at alpha 255.
inline __m128i blendLanes(__m128i over, __m128i under, bool plain) {
    const __m128i full = _mm_set1_epi16(255);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(over, 0xFF), 0xFF);
    if (plain) {
        const __m128i mixed = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(under, _mm_sub_epi16(_mm_set1_epi16(256), a)), _mm_mullo_epi16(over, a)), 8);
        const __m128i isFull = _mm_cmpeq_epi16(a, full);
        return _mm_or_si128(_mm_and_si128(isFull, over), _mm_andnot_si128(isFull, mixed));
    }
    return _mm_add_epi16(over, div255(_mm_mullo_epi16(under, _mm_sub_epi16(full, a))));
}
#endif

}  // namespace

struct SoftwareFrame::Impl {
    SDL_Renderer* renderer;
    TextPictures& texts;
    long frame = 0;

    struct Layer {
        std::uint32_t* pixels = nullptr;  // ARGB8888, rows `stride` pixels apart, opaque
        int stride = 0, width = 0, height = 0;
        bool plain = false;   // nothing drawn yet but the background colour
        bool filled = false;  // the background colour is in every pixel (or what was drawn over it)
        std::uint32_t background = 0;
    };
    Layer layer;
    SDL_Texture* layerTexture = nullptr;
    int layerTextureWidth = 0, layerTextureHeight = 0;
    std::vector<int> columnIndex, rowIndex;              // bilinear taps of a stretch: left / top texel
    std::vector<std::uint16_t> columnWeight, rowWeight;  // and the weight of the next one, 0..256
    struct Stretch {
        SpritePtr sprite;  // held so the pointer cannot be reused while cached
        std::uint32_t version = 0;
        int width = 0, height = 0;
        bool mirrorX = false, mirrorY = false;
        long lastUsed = 0;
        SDL_Color tint{};
        SDL_Rect part{};    // of the w x h stretch: what is kept
        bool made = false;  // false: the size was seen once, nothing is kept yet
        // The part as its walk gave it (see walkStretch()), row by row: row r's spans are
        // spans[rowStarts[r]] up to spans[rowStarts[r + 1]].
        std::vector<std::uint32_t> rowStarts;
        struct Span {
            int x0, x1;           // in the stretch
            bool run;             // all one texel; else mixedTexels and mixedReady from mixedAt on
            std::uint32_t texel;  // a run's
            std::uint32_t ready;  // and made ready for the tint (see prepared())
            std::size_t mixedAt;
        };
        std::vector<Span> spans;
        std::vector<std::uint32_t> mixedTexels, mixedReady;

        /// Runs this short go in with the mixed pixels: a span costs more than a few pixels.
        static constexpr int kShortestRun = 8;
        void clear() {
            rowStarts.clear();
            spans.clear();
            mixedTexels.clear();
        }
        /// Pixels [x0, x1) of row y: `texels`, or all `one` when there are none.
        void add(int y, int x0, int x1, const std::uint32_t* texels, std::uint32_t one) {
            while (static_cast<int>(rowStarts.size()) <= y - part.y)
                rowStarts.push_back(static_cast<std::uint32_t>(spans.size()));
            if (!texels && x1 - x0 >= kShortestRun) {
                spans.push_back({x0, x1, true, one, 0, 0});
                return;
            }
            const bool joins = rowStarts.back() < spans.size() && !spans.back().run && spans.back().x1 == x0;
            if (!joins) spans.push_back({x0, x1, false, 0, 0, mixedTexels.size()});
            spans.back().x1 = x1;
            if (texels)
                mixedTexels.insert(mixedTexels.end(), texels, texels + (x1 - x0));
            else
                mixedTexels.insert(mixedTexels.end(), static_cast<std::size_t>(x1 - x0), one);
        }
        void makeReady(SDL_Color colour) {
            tint = colour;
            const bool plain = isPlain(colour);
            for (Span& span : spans)
                if (span.run) span.ready = prepared(span.texel, colour, plain);
            mixedReady.resize(mixedTexels.size());
            prepare(mixedTexels.data(), mixedTexels.size(), colour, mixedReady.data());
        }
    };
    std::vector<Stretch> stretches;
    std::array<std::uint32_t, 257> wash{};       // a background material's colour at each mix
    std::array<std::uint32_t, 256> underKeep{};  // and what shows of the background colour at each alpha
    struct TexelColumn {
        int texel, from;             // the left tap's texel column, and the first pixel (of the part) that takes it
        std::uint32_t upper, lower;  // its left taps in the upper and the lower texel row
        bool flat;                   // the right taps are the same as the left ones
        std::size_t runEnd;          // the first column after a run of flat columns with the same taps, or
                                     // of columns that are not flat
    };
    struct OpaqueTable {
        SpritePtr sprite;  // held so the pointer cannot be reused while kept
        std::uint32_t version = 0;
        int width = 0, height = 0;
        long lastUsed = 0;
        std::vector<std::uint32_t> notOpaque;  // (w + 1) x (h + 1): texels below alpha 255 in [0, x) x [0, y)
    };
    std::vector<OpaqueTable> opaqueTables;  // see opaqueTexels()
    std::vector<TexelColumn> columns;       // see walkStretch()
    std::vector<std::uint32_t> mixedRow;    // and a row of its mixed texels
    std::vector<std::uint32_t> texelRow;    // a row of a turned quad's texels, see turned()

    Impl(SDL_Renderer* r, TextPictures& t) : renderer(r), texts(t) {}

    ~Impl() {
        if (layerTexture) SDL_DestroyTexture(layerTexture);
    }

    bool lock(int width, int height) {
        if (!layerTexture || layerTextureWidth != width || layerTextureHeight != height) {
            if (layerTexture) SDL_DestroyTexture(layerTexture);
            layerTexture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            layerTextureWidth = width;
            layerTextureHeight = height;
            if (!layerTexture) return false;
            SDL_SetTextureBlendMode(layerTexture, SDL_BLENDMODE_NONE);
        }
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(layerTexture, nullptr, &out, &pitch) != 0 || pitch % 4 != 0) return false;
        layer.pixels = static_cast<std::uint32_t*>(out);
        layer.stride = pitch / 4;
        layer.width = width;
        layer.height = height;
        return true;
    }

    void begin(SDL_Color bg) {
        layer.background = 0xFF000000u | (std::uint32_t{bg.r} << 16) | (std::uint32_t{bg.g} << 8) | bg.b;
        layer.plain = true;
        layer.filled = false;  // the backdrop usually covers it all; see fillAll()
    }

    /// The background colour in the rows [y0, y1) outside the columns [x0, x1).
    void fillAround(int y0, int y1, int x0, int x1) {
        for (int y = y0; y < y1; ++y) {
            std::uint32_t* row = layer.pixels + static_cast<std::ptrdiff_t>(y) * layer.stride;
            std::fill(row, row + std::clamp(x0, 0, layer.width), layer.background);
            std::fill(row + std::clamp(x1, 0, layer.width), row + layer.width, layer.background);
        }
    }

    void fillAll() {
        if (layer.filled) return;
        fillAround(0, layer.height, 0, 0);
        layer.filled = true;
    }

    void end() {
        fillAll();
        SDL_UnlockTexture(layerTexture);
        SDL_RenderCopy(renderer, layerTexture, nullptr, nullptr);
        layer.pixels = nullptr;
    }

    /// The on-target box of a rectangle of the map's source space, clipped; empty when off it.
    SDL_Rect boxOf(const Affine2& m, float x0, float y0, float x1, float y1) const {
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (const Vec2 c : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
            const Vec3 p = m.apply({c.x, c.y, 0});
            lx = std::min(lx, p.x), hx = std::max(hx, p.x), ly = std::min(ly, p.y), hy = std::max(hy, p.y);
        }
        const int bx0 = std::max(0, static_cast<int>(std::floor(std::max(lx, -1.0f))));
        const int by0 = std::max(0, static_cast<int>(std::floor(std::max(ly, -1.0f))));
        const int bx1 = std::min(layer.width, static_cast<int>(std::ceil(std::min(hx, 1e6f))));
        const int by1 = std::min(layer.height, static_cast<int>(std::ceil(std::min(hy, 1e6f))));
        return {bx0, by0, std::max(0, bx1 - bx0), std::max(0, by1 - by0)};
    }

    /// Narrows [lo, hi) to the steps k where start + step * k lies in [0, limit).
    static void narrowSpan(float start, float step, float limit, int& lo, int& hi) {
        if (std::fabs(step) < 1e-9f) {
            if (!(start >= 0 && start < limit)) hi = lo;
            return;
        }
        float a = -start / step, b = (limit - start) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, static_cast<int>(std::ceil(std::max(a, -1e6f))));
        hi = std::min(hi, static_cast<int>(std::ceil(std::min(b, 1e6f))));
    }

    /// Where a quad lands: its box on the target, and texel coordinates (u right, v down the
    /// picture) linear in the pixel: u = uA x + uC y + u0, v = vA x + vC y + v0. An axis-aligned
    /// quad takes the small cross terms at the box's middle: u = uA x + alignedU0, v = vC y + alignedV0.
    struct Placement {
        SDL_Rect box;
        float uA, uC, u0, vA, vC, v0, alignedU0, alignedV0;
        bool axisAligned;
    };

    /// The placement of the rectangle (x0, y0)-(x1, y1) of the map's source space, a picture of
    /// tw x th texels on it; false when it shows nowhere.
    bool place(const Affine2& m, float x0, float y0, float x1, float y1, int tw, int th, bool flipX, bool flipY,
               Placement& p) const {
        if (std::fabs(m.determinant()) < 1e-12f || x1 == x0 || y1 == y0) return false;
        p.box = boxOf(m, x0, y0, x1, y1);
        if (p.box.w <= 0 || p.box.h <= 0) return false;
        const Affine2 inv = m.inverse();
        const float sw = 1 / (x1 - x0), sh = 1 / (y1 - y0);
        const float fu = flipX ? -1.0f : 1.0f, fv = flipY ? 1.0f : -1.0f;
        p.uA = fu * tw * inv.a * sw, p.uC = fu * tw * inv.c * sw;
        p.u0 = (flipX ? tw : 0) + fu * tw * (inv.tx - x0) * sw;
        p.vA = fv * th * inv.b * sh, p.vC = fv * th * inv.d * sh;
        p.v0 = (flipY ? 0 : th) + fv * th * (inv.ty - y0) * sh;
        p.axisAligned = std::fabs(p.uC) * p.box.h < 1e-3f && std::fabs(p.vA) * p.box.w < 1e-3f;
        p.alignedU0 = p.u0 + p.uC * (p.box.y + p.box.h / 2.0f);
        p.alignedV0 = p.v0 + p.vA * (p.box.x + p.box.w / 2.0f);
        return true;
    }

    /// The rectangle where 0 <= u = uA x + u0 < tw and 0 <= v = vC y + v0 < th, its corner and
    /// its size cut to whole pixels towards zero, as SDL's blit and fill do.
    static SDL_Rect cut(float uA, float u0, float vC, float v0, int tw, int th) {
        const float xa = -u0 / uA, xb = (tw - u0) / uA, ya = -v0 / vC, yb = (th - v0) / vC;
        const float left = std::min(xa, xb), top = std::min(ya, yb);
        return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::max(xa, xb) - left),
                static_cast<int>(std::max(ya, yb) - top)};
    }

    /// A sprite's rectangle (x0, y0)-(x1, y1) in the map's source space, its texture's top row at
    /// y1, tinted; a sprite without pixels is a solid rectangle of the tint.
    /// `lasting` when its stretch may be kept for the next frames.
    void quad(const Affine2& m, float x0, float y0, float x1, float y1, SDL_Color tint, const SpritePtr& picture,
              bool flipX, bool flipY, bool lasting) {
        if (tint.a == 0) return;
        const Sprite* sprite = picture.get();
        const bool textured = sprite && sprite->hasPixels();
        const int tw = textured ? sprite->width : 1, th = textured ? sprite->height : 1;
        Placement p;
        if (!place(m, x0, y0, x1, y1, tw, th, flipX, flipY, p)) return;
        if (!layer.filled) {
            // The background colour, unless this quad hides it all.
            if (hidesAll(p, tint, textured ? picture : kNoPicture)) layer.filled = true;
            fillAll();
        }
        if (textured && p.axisAligned)
            stretch(picture, lasting, tint, p.uA, p.alignedU0, p.vC, p.alignedV0);
        else if (p.axisAligned)
            filledRect(p.uA, p.alignedU0, p.vC, p.alignedV0, tint);
        else {
            // SDL cuts a triangle's corners to whole pixels and tests pixel corners, not centres:
            // sampling at the first corner's fraction past each pixel corner does the same.
            const Vec3 first = m.apply({x0, y1, 0});
            const float fx = first.x - std::trunc(first.x), fy = first.y - std::trunc(first.y);
            SDL_Rect grown = p.box;
            if (grown.x > 0) --grown.x, ++grown.w;
            if (grown.y > 0) --grown.y, ++grown.h;
            turned(grown, textured ? sprite : nullptr, tw, th, tint, fx, fy, p.uA, p.uC, p.u0, p.vA, p.vC, p.v0);
        }
        layer.plain = false;
    }

    /// Whether a quad placed so gives every pixel of the layer an opaque colour of its own: it is
    /// axis-aligned, opaque, its cut rectangle holds the layer, and every texel that a pixel's
    /// bilinear taps reach is opaque (four opaque taps mix to alpha 255 exactly).
    bool hidesAll(const Placement& p, SDL_Color tint, const SpritePtr& sprite) {
        if (tint.a != 255 || !p.axisAligned || p.box.x != 0 || p.box.y != 0 || p.box.w != layer.width ||
            p.box.h != layer.height)
            return false;
        const int tw = sprite ? sprite->width : 1, th = sprite ? sprite->height : 1;
        const SDL_Rect r = cut(p.uA, p.alignedU0, p.vC, p.alignedV0, tw, th);
        if (r.x > 0 || r.y > 0 || r.x + r.w < layer.width || r.y + r.h < layer.height) return false;
        if (!sprite) return true;
        stretchTaps(tw, r.w, p.uA < 0, -r.x, layer.width, columnIndex, columnWeight);
        stretchTaps(th, r.h, p.vC < 0, -r.y, layer.height, rowIndex, rowWeight);
        const auto [c0, c1] = std::minmax(columnIndex.front(), columnIndex.back());
        const auto [r0, r1] = std::minmax(rowIndex.front(), rowIndex.back());
        return opaqueTexels(sprite, c0, r0, c1 + (tw > 1 ? 1 : 0), r1 + (th > 1 ? 1 : 0));
    }

    /// Whether the sprite's texels in the columns c0..c1 and the rows r0..r1 (both ends in) are
    /// all opaque, from a table of the sprite's texels that are not, kept while its pixels stay.
    bool opaqueTexels(const SpritePtr& picture, int c0, int r0, int c1, int r1) {
        const Sprite& sprite = *picture;
        auto found = std::find_if(opaqueTables.begin(), opaqueTables.end(),
                                  [&](const OpaqueTable& t) { return t.sprite == picture; });
        if (found == opaqueTables.end() || found->version != sprite.version || found->width != sprite.width ||
            found->height != sprite.height) {
            if (found == opaqueTables.end()) found = opaqueTables.emplace(opaqueTables.end());
            found->sprite = picture;
            found->version = sprite.version;
            found->width = sprite.width;
            found->height = sprite.height;
            const int tw = sprite.width, th = sprite.height, stride = tw + 1;
            std::vector<std::uint32_t>& sums = found->notOpaque;
            sums.assign(static_cast<std::size_t>(stride) * (th + 1), 0);
            for (int y = 0; y < th; ++y) {
                std::uint32_t inRow = 0;
                for (int x = 0; x < tw; ++x) {
                    inRow += sprite.pixels[(static_cast<std::size_t>(y) * tw + x) * 4 + 3] != 255 ? 1 : 0;
                    sums[static_cast<std::size_t>(y + 1) * stride + x + 1] =
                        sums[static_cast<std::size_t>(y) * stride + x + 1] + inRow;
                }
            }
        }
        found->lastUsed = frame;
        const std::vector<std::uint32_t>& sums = found->notOpaque;
        const auto stride = static_cast<std::size_t>(sprite.width) + 1;
        auto upTo = [&](int x, int y) {
            return sums[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
        };
        return upTo(c1 + 1, r1 + 1) - upTo(c0, r1 + 1) - upTo(c1 + 1, r0) + upTo(c0, r0) == 0;
    }

    /// The nearest texel at (x + fx, y + fy) of each pixel x, y, row by row over the part of the
    /// box the quad covers. A row's texels are gathered first, then tinted, premultiplied and
    /// blended as a tinted stretch's are, which is SDL's rounding for turned quads too, white or not.
    void turned(const SDL_Rect& box, const Sprite* sprite, int tw, int th, SDL_Color tint, float fx, float fy, float uA,
                float uC, float u0, float vA, float vC, float v0) {
        const std::uint8_t* texels = sprite ? sprite->pixels.data() : nullptr;
        const std::uint32_t untextured = prepared(0xFFFFFFFFu, tint, false);
        if (texelRow.size() < static_cast<std::size_t>(box.w)) texelRow.resize(static_cast<std::size_t>(box.w));
        for (int y = box.y; y < box.y + box.h; ++y) {
            const float py = y + fy, px = box.x + fx;
            const float us = uA * px + uC * py + u0, vs = vA * px + vC * py + v0;
            int lo = 0, hi = box.w;
            narrowSpan(us, uA, static_cast<float>(tw), lo, hi);
            narrowSpan(vs, vA, static_cast<float>(th), lo, hi);
            if (lo >= hi) continue;
            std::uint32_t* row = layer.pixels + static_cast<std::ptrdiff_t>(y) * layer.stride + box.x + lo;
            if (!texels) {
                spanOver(row, hi - lo, untextured, false);
                continue;
            }
            auto u = static_cast<std::int32_t>((us + uA * lo) * 65536),
                 v = static_cast<std::int32_t>((vs + vA * lo) * 65536);
            const auto du = static_cast<std::int32_t>(uA * 65536), dv = static_cast<std::int32_t>(vA * 65536);
            std::uint32_t* gathered = texelRow.data();
            for (int k = 0; k < hi - lo; ++k, u += du, v += dv) {
                const int ui = std::clamp(u >> 16, 0, tw - 1), vi = std::clamp(v >> 16, 0, th - 1);
                std::memcpy(gathered + k, texels + (static_cast<std::size_t>(vi) * tw + ui) * 4, 4);
            }
            premultiply(gathered, static_cast<std::size_t>(hi - lo), tint, gathered);
            blendRow(row, gathered, hi - lo, false);
        }
    }

    /// An axis-aligned quad of one colour over the rectangle where 0 <= u = uA x + u0 < 1 and
    /// 0 <= v = vC y + v0 < 1, cut to whole pixels as SDL's fill does.
    void filledRect(float uA, float u0, float vC, float v0, SDL_Color tint) {
        const SDL_Rect r = cut(uA, u0, vC, v0, 1, 1);
        const int rx0 = r.x, rx1 = r.x + r.w, ry0 = r.y, ry1 = r.y + r.h;
        const int cx0 = std::max(rx0, 0), cx1 = std::min(rx1, layer.width);
        const int cy0 = std::max(ry0, 0), cy1 = std::min(ry1, layer.height);
        const unsigned a = tint.a;
        const std::uint32_t p = (a << 24) | ((tint.r * a / 255) << 16) | ((tint.g * a / 255) << 8) | (tint.b * a / 255);
        for (int y = cy0; y < cy1; ++y)
            spanOver(layer.pixels + static_cast<std::ptrdiff_t>(y) * layer.stride + cx0, cx1 - cx0, p, false);
    }

    /// Bilinear taps for a stretch of `texels` source texels onto `pixels` whole pixels, mirrored
    /// when `mirror`: the left texel and the next one's weight (0..256), for the `count` target
    /// pixels from `from` on.
    static void stretchTaps(int texels, int pixels, bool mirror, int from, int count, std::vector<int>& index,
                            std::vector<std::uint16_t>& weight) {
        index.resize(static_cast<std::size_t>(count));
        weight.resize(static_cast<std::size_t>(count));
        const float scale = static_cast<float>(texels) / static_cast<float>(pixels);
        for (int j = 0; j < count; ++j) {
            float at = (from + j + 0.5f) * scale;
            if (mirror) at = texels - at;
            at = std::clamp(at - 0.5f, 0.0f, static_cast<float>(texels - 1));
            const int left = std::min(static_cast<int>(at), std::max(texels - 2, 0));
            index[static_cast<std::size_t>(j)] = left;
            weight[static_cast<std::size_t>(j)] =
                texels > 1 ? static_cast<std::uint16_t>(std::lround(std::min(at - left, 1.0f) * 256)) : 0;
        }
    }

    /// The part `part` of the sprite's texels stretched bilinearly onto w x h pixels, mirrored as
    /// asked, walked row by row in stretch coordinates: `run(y, x0, x1, texel)` for the pixels
    /// [x0, x1) of row y that all mix to one texel, `mixed(y, x0, x1, texels)` for the others, a
    /// stretch of mixed texels at a time. Texels are RGBA8 as the sprite's own. Where a pixel's
    /// right taps are its left ones, the horizontal weight drops out exactly and the pixel is the
    /// vertical mix of its left taps, the same all along a run of such columns with the same taps
    /// (the inside of a shape zoomed in, a picture whose rows are each of one colour). The taps are
    /// looked at per texel column, not per pixel, and only again when the upper texel row changes.
    template <class Run, class Mixed>
    void walkStretch(const Sprite& sprite, int w, int h, bool mirrorX, bool mirrorY, const SDL_Rect& part, Run&& run,
                     Mixed&& mixed) {
        const int tw = sprite.width, th = sprite.height;
        stretchTaps(tw, w, mirrorX, part.x, part.w, columnIndex, columnWeight);
        stretchTaps(th, h, mirrorY, part.y, part.h, rowIndex, rowWeight);
        // The part's pixels in runs of one left texel column, in pixel order.
        columns.clear();
        for (int i = 0; i < part.w; ++i)
            if (i == 0 || columnIndex[static_cast<std::size_t>(i)] != columnIndex[static_cast<std::size_t>(i) - 1])
                columns.push_back({columnIndex[static_cast<std::size_t>(i)], i, 0, 0, false, 0});
        const std::size_t count = columns.size();
        columns.push_back({0, part.w, 0, 0, false, 0});  // where the last one ends
        mixedRow.resize(static_cast<std::size_t>(part.w));
        const std::uint8_t* texels = sprite.pixels.data();
        const int nextColumn = tw > 1 ? 4 : 0;
        const std::size_t nextRow = th > 1 ? static_cast<std::size_t>(tw) * 4 : 0;
        int tapsOfRow = -1;  // the upper texel row that `columns` holds the taps of
        for (int y = 0; y < part.h; ++y) {
            const int topRow = rowIndex[static_cast<std::size_t>(y)];
            const std::uint8_t* top = texels + static_cast<std::size_t>(topRow) * tw * 4;
            if (topRow != tapsOfRow) {
                tapsOfRow = topRow;
                // Right to left, so that a column's run end is known from the next one's in the
                // same pass (a shrunk picture has a texel column per pixel, and this per row).
                for (std::size_t c = count; c-- > 0;) {
                    TexelColumn& here = columns[c];
                    const TexelColumn& next = columns[c + 1];
                    const std::uint8_t* p = top + static_cast<std::size_t>(here.texel) * 4;
                    std::uint32_t taps[4];
                    std::memcpy(&taps[0], p, 4);
                    std::memcpy(&taps[1], p + nextColumn, 4);
                    std::memcpy(&taps[2], p + nextRow, 4);
                    std::memcpy(&taps[3], p + nextRow + nextColumn, 4);
                    here.flat = taps[0] == taps[1] && taps[2] == taps[3];
                    here.upper = taps[0];
                    here.lower = taps[2];
                    const bool joins =
                        c + 1 < count &&
                        (here.flat ? next.flat && next.upper == here.upper && next.lower == here.lower : !next.flat);
                    here.runEnd = joins ? next.runEnd : c + 1;
                }
            }
            const unsigned wy = rowWeight[static_cast<std::size_t>(y)];
            const int sy = part.y + y;
            for (std::size_t c = 0; c < count;) {
                const std::size_t end = columns[c].runEnd;
                const int x0 = columns[c].from, x1 = columns[end].from;
                if (columns[c].flat) {
                    const std::uint32_t upper = columns[c].upper, lower = columns[c].lower;
                    std::uint32_t texel = upper;
                    if (lower != upper) {
                        texel = 0;
                        for (int k = 0; k < 32; k += 8)
                            texel |=
                                ((((upper >> k) & 255) * 256 * (256 - wy) + ((lower >> k) & 255) * 256 * wy + 32768) >>
                                 16)
                                << k;
                    }
                    run(sy, part.x + x0, part.x + x1, texel);
                    c = end;
                    continue;
                }
                for (; c < end; ++c) {
                    const std::uint8_t* p = top + static_cast<std::size_t>(columns[c].texel) * 4;
                    // The mix ((p0 (256 - wx) + p1 wx) (256 - wy) + (p2 (256 - wx) + p3 wx) wy +
                    // 32768) >> 16 of the taps p0 p1 above p2 p3 is, to the last bit, linear in wx
                    // along a texel column: base + wx slope.
                    const int down = static_cast<int>(wy), up = 256 - down;
                    int base[4], slope[4];
                    for (int k = 0; k < 4; ++k) {
                        base[k] = 256 * (p[k] * up + p[k + nextRow] * down) + 32768;
                        slope[k] =
                            (p[k + nextColumn] - p[k]) * up + (p[k + nextRow + nextColumn] - p[k + nextRow]) * down;
                    }
                    for (int i = columns[c].from; i < columns[c + 1].from; ++i) {
                        const int wx = columnWeight[static_cast<std::size_t>(i)];
                        std::uint32_t texel = 0;
                        for (int k = 0; k < 4; ++k)
                            texel |= static_cast<std::uint32_t>((base[k] + wx * slope[k]) >> 16) << (8 * k);
                        mixedRow[static_cast<std::size_t>(i)] = texel;
                    }
                }
                mixed(sy, part.x + x0, part.x + x1, mixedRow.data() + x0);
            }
        }
    }

    /// A stretched texel made ready for blending with a colour: ARGB8888 as it is when the colour
    /// is plain white (see overPlain()), else tinted and premultiplied by its alpha as SDL's blit
    /// does before it blends (see overPremultiplied()).
    static std::uint32_t prepared(std::uint32_t t, SDL_Color tint, bool plain) {
        if (plain) return (t & 0xFF00FF00u) | ((t & 255) << 16) | ((t >> 16) & 255);
        const unsigned a = mod255((t >> 24) * tint.a);
        const unsigned r = mod255(mod255((t & 255) * tint.r) * a), g = mod255(mod255(((t >> 8) & 255) * tint.g) * a),
                       b = mod255(mod255(((t >> 16) & 255) * tint.b) * a);
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    static bool isPlain(SDL_Color tint) { return tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255; }

    /// prepared() over `count` texels (`out` may be `texels`).
    static void prepare(const std::uint32_t* texels, std::size_t count, SDL_Color tint, std::uint32_t* out) {
        if (isPlain(tint))
            for (std::size_t i = 0; i < count; ++i) out[i] = prepared(texels[i], tint, true);
        else
            premultiply(texels, count, tint, out);
    }

    /// prepared() over `count` texels as for a tint that is not plain white, whatever `tint` is.
    static void premultiply(const std::uint32_t* texels, std::size_t count, SDL_Color tint, std::uint32_t* out) {
        std::size_t i = 0;
#if defined(__SSE2__)
        // Four texels at a time in 16-bit lanes, the same steps: a = texel alpha * tint alpha / 255,
        // each colour channel (texel * tint / 255) * a / 255, both divisions exact (see div255).
        const __m128i tints = _mm_set_epi16(tint.a, tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r);
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0), full = _mm_set1_epi16(255);
        const __m128i zero = _mm_setzero_si128();
        auto two = [&](__m128i lanes) {
            const __m128i tinted = div255(_mm_mullo_epi16(lanes, tints));
            // Its alpha times each colour channel; the alpha itself times 255, so it stays.
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tinted, 0xFF), 0xFF);
            const __m128i by = _mm_or_si128(_mm_and_si128(alphaLanes, full), _mm_andnot_si128(alphaLanes, alpha));
            const __m128i p = div255(_mm_mullo_epi16(tinted, by));
            // r, g, b, a lanes to ARGB8888 words.
            return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        };
        for (; i + 4 <= count; i += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_packus_epi16(two(_mm_unpacklo_epi8(t, zero)), two(_mm_unpackhi_epi8(t, zero))));
        }
#endif
        for (; i < count; ++i) out[i] = prepared(texels[i], tint, false);
    }

    /// A pixel made ready by prepared() over the layer's pixel.
    static std::uint32_t readyOver(std::uint32_t under, std::uint32_t p, bool plain) {
        const unsigned a = p >> 24;
        if (a == 0) return under;
        if (a == 255) return p;
        return plain ? overPlain(under, (p >> 16) & 255, (p >> 8) & 255, p & 255, a) : overPremultiplied(under, p);
    }

    /// One pixel made ready by prepared() over `count` pixels of the layer from `row` on.
    static void spanOver(std::uint32_t* row, int count, std::uint32_t p, bool plain) {
        const unsigned a = p >> 24;
        if (a == 0 || count <= 0) return;
        if (a == 255) {
            std::fill(row, row + count, p);
            return;
        }
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i over = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(p)), zero);
        for (; x + 4 <= count; x += 4) {
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i low = blendLanes(over, _mm_unpacklo_epi8(under, zero), plain);
            const __m128i high = blendLanes(over, _mm_unpackhi_epi8(under, zero), plain);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        }
#endif
        for (; x < count; ++x) row[x] = readyOver(row[x], p, plain);
    }

    /// A sprite's stretch, kept while the sprite, its pixels, the size and the mirroring stay the
    /// same (the hills and the floor keep theirs from frame to frame; sizes change only in zooms),
    /// and made ready for the colour it was last drawn in. A size is kept from its second draw
    /// on: the first only notes it and gets nothing, so that a quad growing or shrinking (the
    /// failure dot, a zoom) makes no whole stretch it will never draw again.
    const Stretch* stretched(const SpritePtr& sprite, int w, int h, bool mirrorX, bool mirrorY, const SDL_Rect& part,
                             SDL_Color tint) {
        // A quad moving by fractions of a pixel alternates between two widths or heights, so a
        // sprite keeps a few; past that its least recently used one is made over.
        constexpr int kPerSprite = 4;
        Stretch* spare = nullptr;
        int kept = 0;
        for (Stretch& e : stretches) {
            if (e.sprite != sprite) continue;
            if (e.version == sprite->version && e.width == w && e.height == h && e.mirrorX == mirrorX &&
                e.mirrorY == mirrorY && SDL_RectEquals(&e.part, &part)) {
                e.lastUsed = frame;
                if (!e.made) {
                    e.clear();
                    walkStretch(
                        *sprite, w, h, mirrorX, mirrorY, part,
                        [&](int y, int x0, int x1, std::uint32_t texel) { e.add(y, x0, x1, nullptr, texel); },
                        [&](int y, int x0, int x1, const std::uint32_t* texels) { e.add(y, x0, x1, texels, 0); });
                    e.makeReady(tint);
                    e.made = true;
                } else if (!same(e.tint, tint)) {
                    e.makeReady(tint);
                }
                return &e;
            }
            ++kept;
            if (e.lastUsed != frame && (!spare || e.lastUsed < spare->lastUsed)) spare = &e;
        }
        if (kept < kPerSprite || !spare) spare = &stretches.emplace_back();
        Stretch& e = *spare;
        e.sprite = sprite;
        e.version = sprite->version;
        e.width = w;
        e.height = h;
        e.mirrorX = mirrorX;
        e.mirrorY = mirrorY;
        e.part = part;
        e.lastUsed = frame;
        e.made = false;
        return nullptr;
    }

    /// An axis-aligned textured quad: the texture stretched bilinearly onto the rectangle the
    /// texel coordinates span, cut to whole pixels as SDL's blit does.
    void stretch(const SpritePtr& picture, bool lasting, SDL_Color tint, float uA, float u0, float vC, float v0) {
        const Sprite& sprite = *picture;
        const SDL_Rect r = cut(uA, u0, vC, v0, sprite.width, sprite.height);
        const int rx0 = r.x, rx1 = r.x + r.w, ry0 = r.y, ry1 = r.y + r.h;
        if (rx1 <= rx0 || ry1 <= ry0) return;
        const int cx0 = std::max(rx0, 0), cx1 = std::min(rx1, layer.width);
        const int cy0 = std::max(ry0, 0), cy1 = std::min(ry1, layer.height);
        if (cx1 <= cx0 || cy1 <= cy0) return;
        const int w = rx1 - rx0, h = ry1 - ry0;
        // The part of the stretch that shows; a stretch no larger than the target is kept whole,
        // as the part of one moving about changes every frame. A larger one keeps only what shows
        // (which stays put while the failure's frame stands still): making all of the floor zoomed
        // in to 825 x 825 pixels as a sliver of it came into view took a frame 1.5 to 2 ms.
        const SDL_Rect shows{cx0 - rx0, cy0 - ry0, cx1 - cx0, cy1 - cy0};
        const bool whole = static_cast<long long>(w) * h <= static_cast<long long>(layer.width) * layer.height;
        const SDL_Rect part = whole ? SDL_Rect{0, 0, w, h} : shows;
        const bool plain = isPlain(tint);
        const Stretch* kept = lasting ? stretched(picture, w, h, uA < 0, vC < 0, part, tint) : nullptr;
        if (!kept) {
            // Particles, quads growing or shrinking, sizes seen once: drawn straight from the
            // texels, the runs of one texel as spans of one colour.
            std::uint32_t lastTexel = 0, lastReady = prepared(0, tint, plain);
            auto readyOf = [&](std::uint32_t texel) {
                if (texel != lastTexel) lastReady = prepared(texel, tint, plain), lastTexel = texel;
                return lastReady;
            };
            auto rowOf = [&](int y) {
                return layer.pixels + static_cast<std::ptrdiff_t>(ry0 + y) * layer.stride + rx0;
            };
            walkStretch(
                sprite, w, h, uA < 0, vC < 0, shows,
                [&](int y, int x0, int x1, std::uint32_t texel) {
                    spanOver(rowOf(y) + x0, x1 - x0, readyOf(texel), plain);
                },
                [&](int y, int x0, int x1, const std::uint32_t* texels) {
                    std::uint32_t* ready = mixedRow.data() + (x0 - shows.x);  // in place
                    prepare(texels, static_cast<std::size_t>(x1 - x0), tint, ready);
                    blendRow(rowOf(y) + x0, ready, x1 - x0, plain);
                });
            return;
        }
        for (int y = cy0; y < cy1; ++y) {
            std::uint32_t* row = layer.pixels + static_cast<std::ptrdiff_t>(y) * layer.stride + rx0;
            const auto r = static_cast<std::size_t>(y - ry0 - part.y);
            const std::size_t end = r + 1 < kept->rowStarts.size() ? kept->rowStarts[r + 1] : kept->spans.size();
            for (std::size_t k = kept->rowStarts[r]; k < end; ++k) {
                const Stretch::Span& span = kept->spans[k];
                const int x0 = std::max(span.x0, shows.x), x1 = std::min(span.x1, shows.x + shows.w);
                if (x0 >= x1) continue;
                if (span.run)
                    spanOver(row + x0, x1 - x0, span.ready, plain);
                else
                    blendRow(row + x0, kept->mixedReady.data() + span.mixedAt + (x0 - span.x0), x1 - x0, plain);
            }
        }
    }

    /// `count` pixels made ready by prepared() over the layer's from `row` on.
    static void blendRow(std::uint32_t* row, const std::uint32_t* source, int count, bool plain) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= count; x += 4) {
            const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i low = blendLanes(_mm_unpacklo_epi8(over, zero), _mm_unpacklo_epi8(under, zero), plain);
            const __m128i high = blendLanes(_mm_unpackhi_epi8(over, zero), _mm_unpackhi_epi8(under, zero), plain);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        }
#endif
        for (; x < count; ++x) row[x] = readyOver(row[x], source[x], plain);
    }

    /// The background material (see the header) on the layer, worked out in blocks of two by two
    /// pixels: the wash is soft and the texture a large, smooth tile. While nothing but the
    /// background colour lies under it, each block is blended once and stored four times.
    void backgroundQuad(const Affine2& m, float x0, float y0, float x1, float y1, Color tint, const Material& mat,
                        const Sprite* sprite, bool flipX, bool flipY) {
        if (std::fabs(m.determinant()) < 1e-12f || x1 == x0 || y1 == y0) return;
        const SDL_Rect box = boxOf(m, x0, y0, x1, y1);
        if (box.w <= 0 || box.h <= 0) return;
        const bool textured = sprite && sprite->hasPixels();
        const Color c1 = multiply(mat.getColor("_Color"), tint), c2 = multiply(mat.getColor("_Color2"), tint);
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float ca = std::cos(angle), sa = std::sin(angle);
        const float uvx = mat.getFloat("_UVXOffset"), uvy = mat.getFloat("_UVYOffset");
        // Pixel centre -> rectangle share (s right, t up); everything below is linear in the pixel,
        // so a row steps along: the mix g in floats, the texel in 16.16 fixed point.
        const Affine2 inv = m.inverse();
        const float sw = 1 / (x1 - x0), th = 1 / (y1 - y0);
        const float ds = inv.a * sw, dt = inv.b * th;  // one pixel to the right
        const float dg = ds * ca + dt * sa;
        const int tw = textured ? sprite->width : 1, texHeight = textured ? sprite->height : 1;
        const std::int64_t spanU = static_cast<std::int64_t>(tw) << 16, spanV = static_cast<std::int64_t>(texHeight)
                                                                                << 16;
        const auto fixU = static_cast<std::int64_t>((flipX ? -ds : ds) * tw * 65536);
        const auto fixV = static_cast<std::int64_t>((flipY ? dt : -dt) * texHeight * 65536);
        const std::uint8_t* texels = textured ? sprite->pixels.data() : nullptr;
        // The two colours as 0..255 integers, mixed by g in 0..256: one packed RGBA8 per mix.
        const int k1[4] = {toByte(c1.r), toByte(c1.g), toByte(c1.b), toByte(c1.a)};
        const int k2[4] = {toByte(c2.r), toByte(c2.g), toByte(c2.b), toByte(c2.a)};
        for (int mix = 0; mix <= 256; ++mix) {
            std::uint32_t w = 0;
            for (int k = 0; k < 4; ++k)
                w |= static_cast<std::uint32_t>((k1[k] * (256 - mix) + k2[k] * mix) >> 8) << (8 * k);
            wash[static_cast<std::size_t>(mix)] = w;
        }
        // While only the background colour lies under it, its share under each alpha is known.
        const bool plain = layer.plain;
        const std::uint32_t under = layer.background;
        if (plain && !layer.filled) {
            // The first thing drawn: the background colour goes around the box here, and into
            // the blocks of the box that show nothing below.
            fillAround(0, box.y, 0, 0);
            fillAround(box.y, box.y + box.h, box.x, box.x + box.w);
            fillAround(box.y + box.h, layer.height, 0, 0);
            layer.filled = true;
        }
        if (plain) {
            for (unsigned a = 0; a < 256; ++a) {
                const unsigned keep = 255 - a;
                underKeep[a] = ((((under >> 16) & 255) * keep >> 8) << 16) | ((((under >> 8) & 255) * keep >> 8) << 8) |
                               ((under & 255) * keep >> 8);
            }
            underKeep[0] = under & 0xFFFFFFu;  // SDL leaves the pixel alone there
        }
        auto wrap = [](float v) { return v - std::floor(v); };
        const int right = box.x + box.w, bottom = box.y + box.h, blocks = (box.w + 1) / 2;
        const auto stepG = static_cast<std::int64_t>(std::llround(2.0 * dg * (256 << 16)));  // the mix, 16.16
        for (int y = box.y; y < bottom; y += 2) {
            std::uint32_t* row = layer.pixels + static_cast<std::ptrdiff_t>(y) * layer.stride;
            std::uint32_t* next = y + 1 < bottom ? row + layer.stride : nullptr;
            // The blocks whose middle lies on the rectangle.
            const Vec3 first = inv.apply({box.x + 1.0f, y + 1.0f, 0});
            const float s0 = (first.x - x0) * sw, t0 = (first.y - y0) * th;
            int lo = 0, hi = blocks;
            narrowSpan(s0, 2 * ds, 1.0f, lo, hi);
            narrowSpan(t0, 2 * dt, 1.0f, lo, hi);
            if (hi < lo) hi = lo;
            if (plain)
                for (std::uint32_t* r : {row, next}) {
                    if (!r) continue;
                    std::fill(r + box.x, r + std::min(box.x + 2 * lo, right), under);
                    std::fill(r + std::min(box.x + 2 * hi, right), r + right, under);
                }
            if (lo == hi) continue;
            const float s = s0 + 2 * ds * lo, t = t0 + 2 * dt * lo;
            auto g =
                static_cast<std::int64_t>(std::llround((0.5 + (s - 0.5) * ca + (t - 0.5) * sa + offset) * (256 << 16)));
            std::int64_t u = static_cast<std::int64_t>(wrap((flipX ? 1 - s : s) + uvx) * tw * 65536);
            std::int64_t v = static_cast<std::int64_t>(wrap((flipY ? t : 1 - t) - uvy) * texHeight * 65536);
            int k = lo;
#if defined(__SSE2__)
            if (plain && next) {
                // Two whole blocks at a time, the same steps as the loop below in 16-bit lanes:
                // c = wash * texel / 255, then c * a / 256 + background * (255 - a) / 256, with
                // c itself at a = 255 and the background at a = 0.
                const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
                const std::uint32_t underRgba = ((under >> 16) & 255) | (under & 0xFF00) | ((under & 255) << 16);
                const __m128i below = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(underRgba)), zero);
                const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
                const int whole = std::min(hi, (right - box.x) / 2);
                const std::uint8_t* texelRow = nullptr;
                if (texels && fixV == 0) {
                    while (v >= spanV) v -= spanV;
                    while (v < 0) v += spanV;
                    texelRow = texels + static_cast<std::size_t>(v >> 16) * tw * 4;
                }
                for (; k + 1 < whole; k += 2) {
                    std::uint32_t w[2], texel[2];
                    if (texelRow) {
                        // Upright: the row's texels are one texel row, v stays.
                        for (int j = 0; j < 2; ++j, g += stepG, u += 2 * fixU) {
                            while (u >= spanU) u -= spanU;
                            while (u < 0) u += spanU;
                            w[j] = wash[static_cast<std::size_t>(std::clamp<std::int64_t>(g >> 16, 0, 256))];
                            std::memcpy(&texel[j], texelRow + (u >> 16) * 4, 4);
                        }
                    } else {
                        for (int j = 0; j < 2; ++j, g += stepG, u += 2 * fixU, v += 2 * fixV) {
                            while (u >= spanU) u -= spanU;
                            while (u < 0) u += spanU;
                            while (v >= spanV) v -= spanV;
                            while (v < 0) v += spanV;
                            w[j] = wash[static_cast<std::size_t>(std::clamp<std::int64_t>(g >> 16, 0, 256))];
                            texel[j] = 0xFFFFFFFFu;
                            if (texels)
                                std::memcpy(&texel[j],
                                            texels + (static_cast<std::size_t>(v >> 16) * tw + (u >> 16)) * 4, 4);
                        }
                    }
                    const __m128i wl =
                        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(w[1]), static_cast<int>(w[0])), zero);
                    const __m128i tl = _mm_unpacklo_epi8(
                        _mm_set_epi32(0, 0, static_cast<int>(texel[1]), static_cast<int>(texel[0])), zero);
                    const __m128i c = div255(_mm_mullo_epi16(wl, tl));
                    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
                    const __m128i mixed =
                        _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(c, a), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(below, _mm_sub_epi16(full, a)), 8));
                    const __m128i isFull = _mm_cmpeq_epi16(a, full), isNone = _mm_cmpeq_epi16(a, zero);
                    __m128i p = _mm_or_si128(_mm_and_si128(isFull, c), _mm_andnot_si128(isFull, mixed));
                    p = _mm_or_si128(_mm_and_si128(isNone, below), _mm_andnot_si128(isNone, p));
                    // r, g, b, a lanes to ARGB8888 words, each block's twice.
                    p = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
                    __m128i pixels = _mm_packus_epi16(p, p);
                    pixels = _mm_or_si128(_mm_unpacklo_epi32(pixels, pixels), opaque);
                    const int x = box.x + 2 * k;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), pixels);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(next + x), pixels);
                }
            }
#endif
            for (; k < hi; ++k, g += stepG, u += 2 * fixU, v += 2 * fixV) {
                while (u >= spanU) u -= spanU;
                while (u < 0) u += spanU;
                while (v >= spanV) v -= spanV;
                while (v < 0) v += spanV;
                const std::uint32_t w = wash[static_cast<std::size_t>(std::clamp<std::int64_t>(g >> 16, 0, 256))];
                std::uint32_t texel = 0xFFFFFFFFu;
                if (texels) std::memcpy(&texel, texels + (static_cast<std::size_t>(v >> 16) * tw + (u >> 16)) * 4, 4);
                const unsigned r = mod255((w & 255) * (texel & 255)),
                               gr = mod255(((w >> 8) & 255) * ((texel >> 8) & 255)),
                               b = mod255(((w >> 16) & 255) * ((texel >> 16) & 255)),
                               a = mod255((w >> 24) * (texel >> 24));
                const int x = box.x + 2 * k;
                const bool two = x + 1 < right;
                if (plain) {
                    const std::uint32_t p =
                        a == 255
                            ? 0xFF000000u | (r << 16) | (gr << 8) | b
                            : (0xFF000000u | ((r * a >> 8) << 16) | ((gr * a >> 8) << 8) | (b * a >> 8)) + underKeep[a];
                    row[x] = p;
                    if (two) row[x + 1] = p;
                    if (next) {
                        next[x] = p;
                        if (two) next[x + 1] = p;
                    }
                } else if (a != 0) {
                    for (std::uint32_t* rw : {row, next}) {
                        if (!rw) continue;
                        rw[x] = overBackground(rw[x], r, gr, b, a);
                        if (two) rw[x + 1] = overBackground(rw[x + 1], r, gr, b, a);
                    }
                }
            }
        }
        layer.plain = false;
    }
};

SoftwareFrame::SoftwareFrame(SDL_Renderer* renderer, TextPictures& texts)
    : impl_(std::make_unique<Impl>(renderer, texts)) {}
SoftwareFrame::~SoftwareFrame() = default;

bool SoftwareFrame::lock(int width, int height, long frame) {
    impl_->frame = frame;
    return impl_->lock(width, height);
}

void SoftwareFrame::begin(Color background) { impl_->begin(toSdl(background)); }
void SoftwareFrame::end() { impl_->end(); }

void SoftwareFrame::quad(const DrawQuad& q) {
    impl_->quad(q.toPixels, q.rect.x0, q.rect.y0, q.rect.x1, q.rect.y1, toSdl(q.tint), q.picture, q.flipX, q.flipY,
                q.lasting);
}

bool SoftwareFrame::hidesAll(const DrawQuad& q) {
    const bool textured = q.picture && q.picture->hasPixels();
    const int tw = textured ? q.picture->width : 1, th = textured ? q.picture->height : 1;
    Impl::Placement p;
    return impl_->layer.pixels &&
           impl_->place(q.toPixels, q.rect.x0, q.rect.y0, q.rect.x1, q.rect.y1, tw, th, q.flipX, q.flipY, p) &&
           impl_->hidesAll(p, toSdl(q.tint), textured ? q.picture : kNoPicture);
}

void SoftwareFrame::gradientQuad(const DrawQuad& q, const Material& material) {
    impl_->backgroundQuad(q.toPixels, q.rect.x0, q.rect.y0, q.rect.x1, q.rect.y1, q.tint, material, q.picture.get(),
                          q.flipX, q.flipY);
}

void SoftwareFrame::text(const DrawText& t) {
    const TextPicture* picture = impl_->texts.of(t);
    if (!picture || !picture->pixels) return;
    quad({t.boxToPixels, t.place(picture->width, picture->height), t.color, picture->pixels});
}

void SoftwareFrame::evictUnused(long unusedFrames) {
    std::erase_if(impl_->stretches, [&](const Impl::Stretch& e) { return impl_->frame - e.lastUsed > unusedFrames; });
    std::erase_if(impl_->opaqueTables,
                  [&](const Impl::OpaqueTable& e) { return impl_->frame - e.lastUsed > unusedFrames; });
}

}  // namespace engine
