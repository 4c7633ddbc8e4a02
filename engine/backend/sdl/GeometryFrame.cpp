#include "engine/backend/sdl/GeometryFrame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/SdlColor.h"
#include "engine/backend/sdl/TextPictures.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

constexpr int kGradientCells = 6;  // a gradient quad is a grid of this many cells a side

}  // namespace

struct GeometryFrame::Impl {
    SDL_Renderer* renderer;
    TextPictures& texts;
    long frame = 0;

    struct TextureEntry {
        SpritePtr sprite;  // held so the pointer key cannot be reused while cached
        std::uint32_t version = 0;
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
    };
    std::unordered_map<const Sprite*, TextureEntry> textures;

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* runTexture = nullptr;  // the texture of the particle run in `vertices`, if any
    bool inRun = false;
    std::vector<float> cutsS, cutsT;  // a gradient quad's cells

    Impl(SDL_Renderer* r, TextPictures& t) : renderer(r), texts(t) {}

    ~Impl() {
        for (auto& [key, entry] : textures) SDL_DestroyTexture(entry.texture);
    }

    /// The texture of a sprite with pixels, made or refreshed as needed; null for none.
    SDL_Texture* textureOf(const SpritePtr& sprite) {
        if (!sprite || !sprite->hasPixels()) return nullptr;
        TextureEntry& e = textures[sprite.get()];
        if (e.texture && (e.width != sprite->width || e.height != sprite->height)) {
            SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
        }
        if (!e.texture) {
            e.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, sprite->width,
                                          sprite->height);
            if (!e.texture) {
                textures.erase(sprite.get());
                return nullptr;
            }
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            e.sprite = sprite;
            e.width = sprite->width;
            e.height = sprite->height;
            e.version = sprite->version + 1;  // forces the first upload
        }
        if (e.version != sprite->version) {
            SDL_UpdateTexture(e.texture, nullptr, sprite->pixels.data(), sprite->width * 4);
            e.version = sprite->version;
        }
        e.lastUsed = frame;
        return e.texture;
    }

    void vertex(const Affine2& m, float x, float y, float u, float v, Color c) {
        const Vec3 p = m.apply({x, y, 0});
        vertices.push_back({{p.x, p.y}, toSdl(c), {u, v}});
    }

    void flush(SDL_Texture* texture) {
        inRun = false;
        if (vertices.empty()) return;
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
        vertices.clear();
        indices.clear();
    }

    /// Draws the particle run gathered so far, if any.
    void endRun() {
        if (inRun) flush(runTexture);
    }

    void addQuad(const Affine2& m, const SpriteRect& r, Color c, bool flipX, bool flipY) {
        const float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
        const float vTop = flipY ? 1.0f : 0.0f, vBottom = 1.0f - vTop;
        // Top-left first, then clockwise on the screen: SDL's software renderer turns axis-aligned
        // quads into a blit and reads the wrong source rectangle when they start elsewhere.
        const int base = static_cast<int>(vertices.size());
        vertex(m, r.x0, r.y1, u0, vTop, c);
        vertex(m, r.x1, r.y1, u1, vTop, c);
        vertex(m, r.x1, r.y0, u1, vBottom, c);
        vertex(m, r.x0, r.y0, u0, vBottom, c);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
    }

    void quad(const DrawQuad& q) {
        SDL_Texture* texture = textureOf(q.picture);
        if (inRun && (!q.lasting || texture != runTexture)) endRun();
        addQuad(q.toPixels, q.rect, q.tint, q.flipX, q.flipY);
        if (q.lasting) {
            flush(texture);
        } else {  // a particle: the run goes in one call
            inRun = true;
            runTexture = texture;
        }
    }

    /// Cut points of [0, 1] for one axis of a gradient quad: the gradient grid's lines, plus where
    /// the scrolled texture coordinate `tex0 + slope * s` crosses a whole number (the texture
    /// repeats there, and one cell may not span the seam). Sorted, 0 and 1 included.
    static void cutPoints(std::vector<float>& out, float tex0, float slope, bool wraps) {
        out.clear();
        for (int i = 0; i <= kGradientCells; ++i) out.push_back(static_cast<float>(i) / kGradientCells);
        if (wraps) {
            const float a = tex0, b = tex0 + slope;
            for (float k = std::floor(std::min(a, b)) + 1; k < std::max(a, b); k += 1) {
                const float s = (k - tex0) / slope;
                if (s > 1e-4f && s < 1 - 1e-4f) out.push_back(s);
            }
        }
        std::sort(out.begin(), out.end());
    }

    /// Every cell lies inside one repeat of the texture, whose coordinates are brought back into
    /// 0..1 per cell.
    void gradientQuad(const DrawQuad& q, const Material& mat) {
        endRun();
        SDL_Texture* texture = textureOf(q.picture);
        const Affine2& m = q.toPixels;
        const float x0 = q.rect.x0, y0 = q.rect.y0, x1 = q.rect.x1, y1 = q.rect.y1;
        const Color c1 = mat.getColor("_Color"), c2 = mat.getColor("_Color2");
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float ca = std::cos(angle), sa = std::sin(angle);
        // Texture coordinates along s (left to right) and t (bottom to top), SDL's v going down;
        // the offsets move the picture's coordinates with v up, as the material's user sees them.
        const float uvx = mat.getFloat("_UVXOffset"), uvy = mat.getFloat("_UVYOffset");
        const float u0 = (q.flipX ? 1.0f : 0.0f) + uvx, du = q.flipX ? -1.0f : 1.0f;
        const float v0 = (q.flipY ? 0.0f : 1.0f) - uvy, dv = q.flipY ? 1.0f : -1.0f;
        const bool wraps = texture != nullptr;
        cutPoints(cutsS, u0, du, wraps);
        cutPoints(cutsT, v0, dv, wraps);
        auto colourAt = [&](float s, float t) {
            const float g = std::clamp(0.5f + (s - 0.5f) * ca + (t - 0.5f) * sa + offset, 0.0f, 1.0f);
            return multiply(lerp(c1, c2, g), q.tint);
        };
        for (std::size_t j = 0; j + 1 < cutsT.size(); ++j) {
            const float tb = cutsT[j], tt = cutsT[j + 1];
            const float vShift = std::floor(v0 + dv * (tb + tt) / 2);
            const float vb = v0 + dv * tb - vShift, vt = v0 + dv * tt - vShift;
            for (std::size_t i = 0; i + 1 < cutsS.size(); ++i) {
                const float sl = cutsS[i], sr = cutsS[i + 1];
                const float uShift = std::floor(u0 + du * (sl + sr) / 2);
                const float ul = u0 + du * sl - uShift, ur = u0 + du * sr - uShift;
                const float xl = lerp(x0, x1, sl), xr = lerp(x0, x1, sr);
                const float yb = lerp(y0, y1, tb), yt = lerp(y0, y1, tt);
                // Two triangles each. SDL's software renderer loses a textured triangle of one
                // colour whose texture coordinates cover only part of the picture, so a cell of
                // one colour gets one corner a step of 1/255 off in one channel.
                SDL_Color tl = toSdl(colourAt(sl, tt)), tr = toSdl(colourAt(sr, tt)), br = toSdl(colourAt(sr, tb)),
                          bl = toSdl(colourAt(sl, tb));
                if (same(tl, tr) && same(tl, br) && same(tl, bl)) br.r = br.r < 255 ? br.r + 1 : br.r - 1;
                const Vec3 ptl = m.apply({xl, yt, 0}), ptr = m.apply({xr, yt, 0}), pbr = m.apply({xr, yb, 0}),
                           pbl = m.apply({xl, yb, 0});
                const SDL_Vertex vtl{{ptl.x, ptl.y}, tl, {ul, vt}}, vtr{{ptr.x, ptr.y}, tr, {ur, vt}},
                    vbr{{pbr.x, pbr.y}, br, {ur, vb}}, vbl{{pbl.x, pbl.y}, bl, {ul, vb}};
                for (const SDL_Vertex& v : {vtl, vtr, vbr, vtl, vbr, vbl}) vertices.push_back(v);
            }
        }
        flush(texture);
    }

    void text(const DrawText& t) {
        endRun();
        const TextPicture* picture = texts.of(t);
        if (!picture) return;
        addQuad(t.boxToPixels, t.place(picture->width, picture->height), t.color, false, false);
        flush(picture->texture);
    }
};

GeometryFrame::GeometryFrame(SDL_Renderer* renderer, TextPictures& texts)
    : impl_(std::make_unique<Impl>(renderer, texts)) {}
GeometryFrame::~GeometryFrame() = default;

void GeometryFrame::startFrame(long frame) { impl_->frame = frame; }

void GeometryFrame::begin(Color background) {
    const SDL_Color bg = toSdl(background);
    SDL_SetRenderDrawColor(impl_->renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(impl_->renderer);
}

void GeometryFrame::quad(const DrawQuad& quad) { impl_->quad(quad); }
void GeometryFrame::gradientQuad(const DrawQuad& quad, const Material& material) {
    impl_->gradientQuad(quad, material);
}
void GeometryFrame::text(const DrawText& text) { impl_->text(text); }
void GeometryFrame::end() { impl_->endRun(); }

void GeometryFrame::evictUnused(long unusedFrames) {
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (impl_->frame - it->second.lastUsed > unusedFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = impl_->textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
