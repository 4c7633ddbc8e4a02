/*
 * Turns strings into white textures with SDL_ttf and keeps them by size, wrap width, alignment and
 * text, so a repeated string costs only a map lookup. A request builds its key and looks for a
 * kept picture; on a miss it opens or reuses the font, renders a surface and uploads it. The frame
 * number given to `startFrame` stamps every hit and new entry, and `evictUnused` measures age
 * against it, so it must be set before a frame's requests. The renderer must outlive this object,
 * which destroys its textures.
 */
#include "engine/backend/sdl/TextPictures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <unordered_map>

#include "engine/backend/sdl/FontFinder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::size_t kMaxFontSizes = 8;

}  // namespace

struct TextPictures::Impl {
    SDL_Renderer* renderer;
    bool keepPixels;
    Log* log = nullptr;
    long frame = 0;
    bool ttfReady = false;
    bool fontWarned = false;
    // Empty means that no font can be used: none found, SDL_ttf not started, or an opening that
    // failed.
    std::string fontPath;
    std::unordered_map<int, TTF_Font*> fonts;  // by pixel size

    struct Entry {
        TextPicture picture;
        long lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> texts;
    // Counts renderings tried, including those that fail afterwards; hits do not count.
    long layouts = 0;

    Impl(SDL_Renderer* r, bool keep) : renderer(r), keepPixels(keep) {
        ttfReady = TTF_Init() == 0;
        if (ttfReady) fontPath = findUiFont();
    }

    ~Impl() {
        dropTexts();
        for (auto& [size, font] : fonts) TTF_CloseFont(font);
        if (ttfReady) TTF_Quit();
    }

    void dropTexts() {
        for (auto& [key, entry] : texts) SDL_DestroyTexture(entry.picture.texture);
        texts.clear();
    }

    void warnOnce(const std::string& line) {
        // Without a log the flag stays unset, so the warning can still come out after
        // `startFrame`.
        if (fontWarned || !log) return;
        fontWarned = true;
        log->warn(line);
    }

    TTF_Font* fontOfSize(int pixels) {
        if (fontPath.empty()) {
            warnOnce(ttfReady ? kFontMissingMessage : std::string("text is not drawn: ") + TTF_GetError());
            return nullptr;
        }
        if (auto it = fonts.find(pixels); it != fonts.end()) return it->second;
        if (fonts.size() >= kMaxFontSizes) {
            // The window went through many sizes: start over rather than keep every size open.
            dropTexts();
            for (auto& [size, font] : fonts) TTF_CloseFont(font);
            fonts.clear();
        }
        TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixels);
        if (!font) {
            warnOnce("cannot open the font " + fontPath + ": " + TTF_GetError());
            // Clearing the path stops later calls from trying the file again; texts already kept
            // are still served.
            fontPath.clear();
            return nullptr;
        }
        fonts[pixels] = font;
        return font;
    }

    // The separators keep numbers apart: without them size 1, width 23 and size 12, width 3 would
    // both begin with 123. The text comes last, so colons in it cannot be confused with them.
    static std::string keyOf(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text) {
        return std::to_string(pixels) + ':' + std::to_string(wrapWidth) + ':' +
               std::to_string(static_cast<int>(alignment)) + ':' + text;
    }

    const TextPicture* kept(const std::string& key) {
        auto it = texts.find(key);
        if (it == texts.end()) return nullptr;
        it->second.lastUsed = frame;
        return &it->second.picture;
    }

    // Null when there is no font or when rendering or upload fails. Failures are not kept, so the
    // next request tries again.
    const TextPicture* of(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text) {
        std::string key = keyOf(pixels, wrapWidth, alignment, text);
        if (const TextPicture* picture = kept(key)) return picture;
        TTF_Font* font = fontOfSize(pixels);
        if (!font) return nullptr;
        ++layouts;
        // Alignment is state of the font, which texts of the same size share, so it is set before
        // each rendering.
        TTF_SetFontWrappedAlign(font, alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                          : TTF_WRAPPED_ALIGN_CENTER);
        // A negative width is raised to 0 first, since the cast would turn -1 into 4294967295.
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                              static_cast<Uint32>(std::max(wrapWidth, 0)));
        if (!surface) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        Entry entry{{texture, surface->w, surface->h, nullptr}, frame};
        if (keepPixels && texture) {
            auto picture = std::make_shared<Sprite>();
            picture->width = surface->w;
            picture->height = surface->h;
            // Four bytes per pixel without row padding: 100 x 20 takes 8000 bytes. The cast comes
            // first so that the product is not computed in int.
            picture->pixels.resize(static_cast<std::size_t>(surface->w) * surface->h * 4);
            if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                  SDL_PIXELFORMAT_RGBA32, picture->pixels.data(), surface->w * 4) == 0)
                entry.picture.pixels = std::move(picture);
        }
        // Freed before the texture is checked, so the failing path releases it too.
        SDL_FreeSurface(surface);
        if (!texture) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        // The pointer survives growth of the map, but not `dropTexts` or the entry's eviction.
        return &texts.emplace(std::move(key), std::move(entry)).first->second.picture;
    }
};

TextPictures::TextPictures(SDL_Renderer* renderer, bool keepPixels)
    : impl_(std::make_unique<Impl>(renderer, keepPixels)) {}
TextPictures::~TextPictures() = default;

void TextPictures::startFrame(Log& log, long frame) {
    impl_->log = &log;
    impl_->frame = frame;
}

const TextPicture* TextPictures::of(const DrawText& text) {
    return impl_->of(text.pixels, text.wrapWidth, text.alignment, text.text);
}

// Renews the stamp of a kept text without laying anything out; false means it is not there.
bool TextPictures::keep(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text) {
    return impl_->kept(Impl::keyOf(pixels, wrapWidth, alignment, text)) != nullptr;
}

void TextPictures::layOutAhead(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text) {
    // One more size would make `fontOfSize` drop every kept text, too high a price for work done
    // ahead.
    if (impl_->fonts.size() >= kMaxFontSizes && !impl_->fonts.contains(pixels)) return;
    impl_->of(pixels, wrapWidth, alignment, text);
}

long TextPictures::layouts() const { return impl_->layouts; }
bool TextPictures::hasFont() const { return !impl_->fontPath.empty(); }

void TextPictures::evictUnused(long unusedFrames) {
    for (auto it = impl_->texts.begin(); it != impl_->texts.end();) {
        // With `unusedFrames` 60, an entry last used in frame 40 stays in frame 100 and goes in
        // frame 101.
        if (impl_->frame - it->second.lastUsed > unusedFrames) {
            SDL_DestroyTexture(it->second.picture.texture);
            it = impl_->texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
