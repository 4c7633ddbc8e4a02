#pragma once
// Labels laid out by SDL_ttf in the UI font (FontFinder.h), white so that the label's colour
// tints them: one texture per text, size, wrap width and alignment, kept while in use, with the
// same picture in memory for the CPU frame when asked for. Shared by both of the scene renderer's
// frame targets (internal to the SDL backend).
#include <memory>
#include <string>

#include "engine/render/FrameTarget.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Log;

struct TextPicture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // target pixels
    SpritePtr pixels;           // RGBA8, when kept
};

class TextPictures {
public:
    /// The renderer must outlive this object. `keepPixels` keeps every picture in memory too.
    TextPictures(SDL_Renderer* renderer, bool keepPixels);
    ~TextPictures();
    TextPictures(const TextPictures&) = delete;
    TextPictures& operator=(const TextPictures&) = delete;

    /// Where the one warning goes when there is no font to draw with; `frame` counts the draws.
    void startFrame(Log& log, long frame);
    /// The laid-out label, or nullptr when it cannot be drawn.
    const TextPicture* of(const DrawText& text);
    /// Whether this label is laid out already; if so it counts as used in this draw, so that a
    /// label laid out ahead stays while it may still be shown.
    bool keep(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text);
    /// Lays out a label before it is first drawn (the same picture as of() makes), unless its font
    /// size would close the sizes open, and with them the pictures in use.
    void layOutAhead(int pixels, int wrapWidth, TextAlignment alignment, const std::string& text);
    /// How many labels were laid out so far, drawn or ahead.
    long layouts() const;
    bool hasFont() const;
    /// Releases the pictures last used more than `unusedFrames` draws ago.
    void evictUnused(long unusedFrames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
