#include "engine/ui/RoundedPanel.h"

#include <algorithm>
#include <cmath>

namespace engine {

SpritePtr roundedPanel(Vec2 size, float radius) {
    constexpr float kPixelsPerReference = 0.25f;
    const int w = std::max(4, static_cast<int>(std::lround(size.x * kPixelsPerReference)));
    const int h = std::max(4, static_cast<int>(std::lround(size.y * kPixelsPerReference)));
    const float r = std::clamp(radius * kPixelsPerReference, 0.0f, std::min(w, h) / 2.0f);
    // Drawn at once, not when first shown: the first frame of a prompt or a card is among a
    // window's slowest.
    auto sprite = Sprite::create("roundedPanel", w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Signed distance from the pixel's centre to the rounded outline, negative inside. Only
            // in a corner are both offsets positive: elsewhere their length is the one that is.
            const float qx = std::fabs(x + 0.5f - w / 2.0f) - (w / 2.0f - r);
            const float qy = std::fabs(y + 0.5f - h / 2.0f) - (h / 2.0f - r);
            const float outside = qx > 0 && qy > 0 ? std::hypot(qx, qy) : std::max(qx, 0.0f) + std::max(qy, 0.0f);
            const float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
            sprite->setPixel(x, y, Color::white().withAlpha(std::clamp(0.5f - d, 0.0f, 1.0f)));
        }
    return sprite;
}

}  // namespace engine
