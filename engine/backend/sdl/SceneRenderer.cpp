#include "engine/backend/sdl/SceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/FontFinder.h"
#include "engine/backend/sdl/SdlColor.h"
#include "engine/backend/sdl/SoftwareFrame.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

constexpr long kEvictAfterFrames = 600;  // a texture unused this long is released
constexpr int kGradientCells = 6;        // a gradient quad is a grid of this many cells a side
constexpr int kDotPixels = 32;           // the plain particle dot texture
constexpr std::size_t kMaxFontSizes = 8;

/// World units to target pixels with SDL's y going down.
Affine2 viewMatrix(const Camera& camera, int width, int height) {
    const Vec2 half = camera.halfExtents(width, height);
    const Vec3 eye = camera.transform().position();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Affine2 toPixels = Affine2::trs({w / 2, h / 2, 0}, 0, {w / (2 * half.x), h / (2 * half.y), 1});
    const Affine2 unturn = Affine2::trs({0, 0, 0}, -camera.transform().rotation(), {1, 1, 1});
    const Affine2 fromEye = Affine2::trs({-eye.x, -eye.y, 0}, 0, {1, 1, 1});
    const Affine2 flipY{1, 0, 0, -1, 0, h, 0, 1};
    return flipY * toPixels * unturn * fromEye;
}

struct DrawItem {
    int sortingOrder;
    float z;
    std::size_t sequence;
    const SpriteRenderer* sprite;  // one of these two
    const ParticleSystem* particles;
};

}  // namespace

struct SceneRenderer::Impl {
    SDL_Renderer* renderer;
    long frame = 0;
    Counts counts;

    struct TextureEntry {
        SpritePtr sprite;  // held so the pointer key cannot be reused while cached
        std::uint32_t version = 0;
        int width = 0, height = 0;
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
    };
    std::unordered_map<const Sprite*, TextureEntry> textures;
    SDL_Texture* dot = nullptr;

    bool ttfReady = false;
    bool fontWarned = false;
    std::string fontPath;
    std::unordered_map<int, TTF_Font*> fonts;  // by pixel size

    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        long lastUsed = 0;
        SpritePtr pixels;  // the same picture for the software frame
    };
    std::unordered_map<std::string, TextEntry> texts;

    std::vector<DrawItem> items;
    std::vector<UiElement> ui;
    std::vector<const GuiQuad*> guiOrder;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<float> cutsS, cutsT;  // a material quad's cells

    std::unique_ptr<SoftwareFrame> software;  // on SDL's software renderer only
    SoftwareFrame* layer = nullptr;           // the software frame while one is being drawn
    Sprite dotSprite;                         // the plain particle, for the software frame

    explicit Impl(SDL_Renderer* r) : renderer(r) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
            software = std::make_unique<SoftwareFrame>(renderer);
        ttfReady = TTF_Init() == 0;
        if (ttfReady) fontPath = findUiFont();
        makeDot();
    }

    ~Impl() {
        for (auto& [key, entry] : textures) SDL_DestroyTexture(entry.texture);
        for (auto& [key, entry] : texts) SDL_DestroyTexture(entry.texture);
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (dot) SDL_DestroyTexture(dot);
        if (ttfReady) TTF_Quit();
    }

    void makeDot() {
        // A round dot with a soft one-pixel rim, white so vertex colours tint it.
        std::vector<std::uint8_t> pixels(kDotPixels * kDotPixels * 4);
        const float r = kDotPixels / 2.0f;
        for (int y = 0; y < kDotPixels; ++y)
            for (int x = 0; x < kDotPixels; ++x) {
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
                const std::size_t i = (static_cast<std::size_t>(y) * kDotPixels + x) * 4;
                pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
                pixels[i + 3] = toByte(r - d);
            }
        dotSprite.width = dotSprite.height = kDotPixels;
        dotSprite.pixels = pixels;
        dot = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kDotPixels, kDotPixels);
        if (!dot) return;
        SDL_UpdateTexture(dot, nullptr, pixels.data(), kDotPixels * 4);
        SDL_SetTextureBlendMode(dot, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(dot, SDL_ScaleModeLinear);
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

    void evictUnused() {
        if (frame % 60 != 0) return;
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        if (software) software->evictUnused(frame, kEvictAfterFrames);
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- geometry -------------------------------------------------------------------------------

    void vertex(const Affine2& m, float x, float y, float u, float v, Color c) {
        const Vec3 p = m.apply({x, y, 0});
        vertices.push_back({{p.x, p.y}, toSdl(c), {u, v}});
    }

    void flush(SDL_Texture* texture) {
        if (vertices.empty()) return;
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size()));
        vertices.clear();
        indices.clear();
    }

    /// A rectangle from (x0, y0) to (x1, y1) in the map's source space, with the texture's top row
    /// at y1 (sources are y up). flipX and flipY mirror the texture, not the rectangle.
    void quad(const Affine2& m, float x0, float y0, float x1, float y1, Color c, SDL_Texture* texture,
              bool flipX = false, bool flipY = false) {
        const float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
        const float vTop = flipY ? 1.0f : 0.0f, vBottom = 1.0f - vTop;
        // Top-left first, then clockwise on the screen: SDL's software renderer turns axis-aligned
        // quads into a blit and reads the wrong source rectangle when they start elsewhere.
        const int base = static_cast<int>(vertices.size());
        vertex(m, x0, y1, u0, vTop, c);
        vertex(m, x1, y1, u1, vTop, c);
        vertex(m, x1, y0, u1, vBottom, c);
        vertex(m, x0, y0, u0, vBottom, c);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
        flush(texture);
    }

    /// Cut points of [0, 1] for one axis of a material quad: the gradient grid's lines, plus where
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

    /// The same rectangle as quad(), drawn with a background material: the texture scrolled by
    /// "_UVXOffset" and "_UVYOffset" (a share of the sprite; it repeats), tinted by a linear gradient
    /// from "_Color" to "_Color2" across the rectangle, turned by "_Angle" degrees and moved along
    /// its direction by "_Offset" (a share of the rectangle). A grid of cells, so that the clamp at
    /// the gradient's ends stays sharp; every cell lies inside one repeat of the texture, whose
    /// coordinates are brought back into 0..1 per cell.
    void gradientQuad(const Affine2& m, float x0, float y0, float x1, float y1, Color tint, const Material& mat,
                      SDL_Texture* texture, bool flipX, bool flipY) {
        const Color c1 = mat.getColor("_Color"), c2 = mat.getColor("_Color2");
        const float angle = mat.getFloat("_Angle") * kDegToRad, offset = mat.getFloat("_Offset");
        const float ca = std::cos(angle), sa = std::sin(angle);
        // Texture coordinates along s (left to right) and t (bottom to top), SDL's v going down;
        // the offsets move the picture's coordinates with v up, as the material's user sees them.
        const float uvx = mat.getFloat("_UVXOffset"), uvy = mat.getFloat("_UVYOffset");
        const float u0 = (flipX ? 1.0f : 0.0f) + uvx, du = flipX ? -1.0f : 1.0f;
        const float v0 = (flipY ? 0.0f : 1.0f) - uvy, dv = flipY ? 1.0f : -1.0f;
        const bool wraps = texture != nullptr;
        cutPoints(cutsS, u0, du, wraps);
        cutPoints(cutsT, v0, dv, wraps);
        auto colourAt = [&](float s, float t) {
            const float g = std::clamp(0.5f + (s - 0.5f) * ca + (t - 0.5f) * sa + offset, 0.0f, 1.0f);
            return multiply(lerp(c1, c2, g), tint);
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

    // --- the world ------------------------------------------------------------------------------

    void collect(World& world) {
        items.clear();
        std::size_t sequence = 0;
        for (const auto& object : world.objects()) {
            if (!object->activeInHierarchy() || object->destroyRequested()) continue;
            for (const auto& component : object->components()) {
                if (!component->enabled()) continue;
                if (auto* s = dynamic_cast<const SpriteRenderer*>(component.get())) {
                    if (!s->sprite || s->color.a <= 0) continue;
                    items.push_back({s->sortingOrder, object->transform().position().z, sequence++, s, nullptr});
                } else if (auto* p = dynamic_cast<const ParticleSystem*>(component.get())) {
                    if (p->particleCount() == 0) continue;
                    items.push_back({p->sortingOrder, object->transform().position().z, sequence++, nullptr, p});
                }
            }
        }
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.z != b.z) return a.z > b.z;  // farther (higher z) first
            return a.sequence < b.sequence;
        });
    }

    void drawSprite(const SpriteRenderer& r, const Affine2& view) {
        const Sprite& sprite = *r.sprite;
        const Vec2 size = sprite.worldSize();
        const float x0 = -sprite.pivot.x * size.x, y0 = -sprite.pivot.y * size.y;
        const Affine2 m = view * r.transform().localToWorld();
        const Material* mat = r.drawMaterial();
        const bool background = mat && mat->hasProperty("_Color") && mat->hasProperty("_Color2");
        ++counts.sprites;
        if (layer) {
            if (background)
                layer->backgroundQuad(m, x0, y0, x0 + size.x, y0 + size.y, r.color, *mat, &sprite, r.flipX, r.flipY);
            else
                layer->quad(m, x0, y0, x0 + size.x, y0 + size.y, r.color, &sprite, r.flipX, r.flipY, r.sprite);
            return;
        }
        SDL_Texture* texture = textureOf(r.sprite);
        if (!background)
            quad(m, x0, y0, x0 + size.x, y0 + size.y, r.color, texture, r.flipX, r.flipY);
        else
            gradientQuad(m, x0, y0, x0 + size.x, y0 + size.y, r.color, *mat, texture, r.flipX, r.flipY);
    }

    void drawParticles(const ParticleSystem& system, const Affine2& view) {
        if (layer) {
            const Sprite* sprite = system.sprite && system.sprite->hasPixels() ? system.sprite.get() : &dotSprite;
            for (int i = 0; i < system.particleCount(); ++i) {
                const Particle& p = system.particle(i);
                const float half = system.sizeOf(p) / 2;
                const Color c = system.colorOf(p);
                if (half <= 0 || c.a <= 0) continue;
                layer->quad(view, p.position.x - half, p.position.y - half, p.position.x + half, p.position.y + half, c,
                            sprite, false, false);
                ++counts.particles;
            }
            return;
        }
        SDL_Texture* texture = textureOf(system.sprite);
        if (!texture) texture = dot;
        for (int i = 0; i < system.particleCount(); ++i) {
            const Particle& p = system.particle(i);
            const float half = system.sizeOf(p) / 2;
            const Color c = system.colorOf(p);
            if (half <= 0 || c.a <= 0) continue;
            const int base = static_cast<int>(vertices.size());
            vertex(view, p.position.x - half, p.position.y + half, 0, 0, c);
            vertex(view, p.position.x + half, p.position.y + half, 1, 0, c);
            vertex(view, p.position.x + half, p.position.y - half, 1, 1, c);
            vertex(view, p.position.x - half, p.position.y - half, 0, 1, c);
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
            ++counts.particles;
        }
        flush(texture);  // one call for the whole system
    }

    // --- the UI ---------------------------------------------------------------------------------

    TTF_Font* fontOfSize(World& world, int pixels) {
        if (fontPath.empty()) {
            if (!fontWarned) {
                fontWarned = true;
                world.log().warn(ttfReady ? kFontMissingMessage : std::string("text is not drawn: ") + TTF_GetError());
            }
            return nullptr;
        }
        if (auto it = fonts.find(pixels); it != fonts.end()) return it->second;
        if (fonts.size() >= kMaxFontSizes) {
            // The window went through many sizes: start over rather than keep every size open.
            for (auto& [key, entry] : texts) SDL_DestroyTexture(entry.texture);
            texts.clear();
            for (auto& [size, font] : fonts) TTF_CloseFont(font);
            fonts.clear();
        }
        TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixels);
        if (!font) {
            if (!fontWarned) {
                fontWarned = true;
                world.log().warn("cannot open the font " + fontPath + ": " + TTF_GetError());
            }
            fontPath.clear();
            return nullptr;
        }
        fonts[pixels] = font;
        return font;
    }

    const TextEntry* textTexture(World& world, const Text& text, int pixels, int wrapWidth) {
        std::string key = std::to_string(pixels) + ':' + std::to_string(wrapWidth) + ':' +
                          std::to_string(static_cast<int>(text.alignment)) + ':' + text.text;
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = fontOfSize(world, pixels);
        if (!font) return nullptr;
        TTF_SetFontWrappedAlign(font, text.alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : text.alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                               : TTF_WRAPPED_ALIGN_CENTER);
        // White, so the label's colour (and its tweens) tint it without drawing the text again.
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                              static_cast<Uint32>(std::max(wrapWidth, 0)));
        if (!surface) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        TextEntry entry{texture, surface->w, surface->h, frame, nullptr};
        if (software && texture) {
            auto picture = std::make_shared<Sprite>();
            picture->width = surface->w;
            picture->height = surface->h;
            picture->pixels.resize(static_cast<std::size_t>(surface->w) * surface->h * 4);
            if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                  SDL_PIXELFORMAT_RGBA32, picture->pixels.data(), surface->w * 4) == 0)
                entry.pixels = std::move(picture);
        }
        SDL_FreeSurface(surface);
        if (!texture) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return &texts.emplace(std::move(key), entry).first->second;
    }

    void drawText(World& world, const UiElement& e, const Text& text, const Affine2& flip) {
        const Color c = uiDrawColor(e, text.color);
        if (text.text.empty() || c.a <= kUiVisibleAlpha || e.scaleFactor <= 0) return;
        const int pixels = std::max(1, static_cast<int>(std::lround(text.fontSize * e.scaleFactor)));
        const int wrap = static_cast<int>(std::lround(std::fabs(e.frame.size.x) * e.scaleFactor));
        const TextEntry* t = textTexture(world, text, pixels, wrap);
        if (!t) return;
        // Element space is reference pixels about the box centre; the texture is in screen pixels.
        const float w = static_cast<float>(t->width) / e.scaleFactor, h = static_cast<float>(t->height) / e.scaleFactor;
        const float boxHalf = e.frame.size.x / 2;
        const float x0 = text.alignment == TextAlignment::Left    ? -boxHalf
                         : text.alignment == TextAlignment::Right ? boxHalf - w
                                                                  : -w / 2;
        if (layer && t->pixels)
            layer->quad(flip * e.frame.toScreen, x0, -h / 2, x0 + w, h / 2, c, t->pixels.get(), false, false,
                        t->pixels);
        else
            quad(flip * e.frame.toScreen, x0, -h / 2, x0 + w, h / 2, c, t->texture);
        ++counts.texts;
    }

    void drawUi(World& world, int width, int height) {
        collectUiElements(world, width, height, ui);
        const Affine2 flip{1, 0, 0, -1, 0, static_cast<float>(height), 0, 1};
        for (const UiElement& e : ui) {
            if (const Image* image = e.object->getComponent<Image>(); image && image->enabled()) {
                const Color c = uiDrawColor(e, image->color);
                if (c.a > kUiVisibleAlpha) {
                    const Vec2 half = e.frame.size * 0.5f;
                    if (layer)
                        layer->quad(flip * e.frame.toScreen, -half.x, -half.y, half.x, half.y, c, image->sprite.get(),
                                    false, false, image->sprite);
                    else
                        quad(flip * e.frame.toScreen, -half.x, -half.y, half.x, half.y, c, textureOf(image->sprite));
                    ++counts.uiImages;
                }
            }
            if (const Text* text = e.object->getComponent<Text>(); text && text->enabled())
                drawText(world, e, *text, flip);
        }
    }

    void drawGui(World& world, int height) {
        const auto& quads = world.gui().quads();
        guiOrder.clear();
        for (const GuiQuad& q : quads) guiOrder.push_back(&q);
        std::stable_sort(guiOrder.begin(), guiOrder.end(),
                         [](const GuiQuad* a, const GuiQuad* b) { return a->depth > b->depth; });
        const Affine2 flip{1, 0, 0, -1, 0, static_cast<float>(height), 0, 1};
        for (const GuiQuad* q : guiOrder) {
            // A cover that has faded out is still handed in every frame; blending it over the
            // whole screen would cost the software renderer milliseconds for nothing.
            if (q->color.a <= 0) continue;
            if (layer)
                layer->quad(flip, q->x, q->y, q->x + q->width, q->y + q->height, q->color, q->texture.get(), false,
                            false, q->texture);
            else
                quad(flip, q->x, q->y, q->x + q->width, q->y + q->height, q->color, textureOf(q->texture));
            ++counts.guiQuads;
        }
    }

    void draw(World& world, int width, int height) {
        ++frame;
        counts = {};
        if (width <= 0 || height <= 0) return;
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        Camera* camera = world.mainCamera();
        const Color background = camera ? camera->backgroundColor.withAlpha(1) : Color::black();
        bool shown = false;  // whether the camera shows the world on this target
        Affine2 view;
        items.clear();
        if (camera) {
            const Vec2 half = camera->halfExtents(width, height);
            if (half.x > 0 && half.y > 0 && std::isfinite(half.x) && std::isfinite(half.y)) {
                view = viewMatrix(*camera, width, height);
                collect(world);
                shown = true;
            }
        }
        // The software frame covers the whole target, background colour included, and takes the
        // UI and the GUI quads too.
        layer = software && software->begin(width, height, background, frame) ? software.get() : nullptr;
        if (!layer) {
            const SDL_Color bg = toSdl(background);
            SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(renderer);
        }
        if (shown) {
            for (const DrawItem& item : items) {
                if (item.sprite)
                    drawSprite(*item.sprite, view);
                else
                    drawParticles(*item.particles, view);
            }
        }
        drawUi(world, width, height);
        drawGui(world, height);
        if (layer) layer->end();
        layer = nullptr;
        evictUnused();
    }
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::draw(World& world, int width, int height) { impl_->draw(world, width, height); }
const SceneRenderer::Counts& SceneRenderer::lastCounts() const { return impl_->counts; }
bool SceneRenderer::hasFont() const { return !impl_->fontPath.empty(); }

}  // namespace engine
