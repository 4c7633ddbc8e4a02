#pragma once
// A picture asset shared by every renderer that shows it (std::shared_ptr<const Sprite>).
// Renderers compare sprites by identity; a texture cache keys on the pointer and `version`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    std::string name;
    int width = 0, height = 0;          // pixels
    std::vector<std::uint8_t> pixels;   // RGBA8, top row first; empty until artwork is drawn
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};             // 0..1 of the picture, from its bottom-left corner
    std::uint32_t version = 0;          // whoever rewrites the pixels bumps it

    /// Size in world units at scale 1.
    Vec2 worldSize() const;
    bool hasPixels() const { return !pixels.empty() && pixels.size() == static_cast<std::size_t>(width) * height * 4; }

    /// A sprite of the given pixel size whose pixels are all `fill`.
    static std::shared_ptr<Sprite> create(std::string name, int width, int height, float pixelsPerUnit = 100,
                                          Vec2 pivot = {0.5f, 0.5f}, Color fill = Color::white());
    void setPixel(int x, int y, Color c);  // x from the left, y from the top
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
