#pragma once
// A picture asset shared by every renderer that shows it (std::shared_ptr<const Sprite>).
// Renderers compare sprites by identity; a texture cache keys on the pointer and `version`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    int width = 0, height = 0;          // pixels
    std::vector<std::uint8_t> pixels;   // RGBA8, top row first; drawn on demand: empty until hasPixels()
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};             // 0..1 of the picture, from its bottom-left corner
    std::uint32_t version = 0;          // whoever rewrites the pixels bumps it

    Sprite();
    ~Sprite();
    Sprite(Sprite&&) noexcept;
    Sprite& operator=(Sprite&&) noexcept;

    /// Size in world units at scale 1.
    Vec2 worldSize() const;
    /// The pixels are there, width x height of them: what every drawing backend asks before it
    /// reads `pixels`. A sprite drawn on demand draws them first (once, whichever thread asks first;
    /// the others wait for it).
    bool hasPixels() const;

    /// A picture drawn by code only when something shows it: the maker sets the size, pixels per
    /// unit and pivot (all that layout and colliders read) and hands over `draw`, which fills
    /// `pixels` at the first hasPixels(). Pixels of another size than the sprite's count as none.
    void drawOnDemand(std::function<void(Sprite&)> draw);
    /// Drawn on demand, and not drawn yet.
    bool pixelsPending() const;

    /// A sprite of the given pixel size whose pixels are all `fill`.
    static std::shared_ptr<Sprite> create(std::string name, int width, int height, float pixelsPerUnit = 100,
                                          Vec2 pivot = {0.5f, 0.5f}, Color fill = Color::white());
    void setPixel(int x, int y, Color c);  // x from the left, y from the top

private:
    struct OnDemand;
    std::unique_ptr<OnDemand> onDemand_;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
