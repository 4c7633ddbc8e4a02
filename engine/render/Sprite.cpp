/*
 * Holds a picture's bytes, either filled at creation or drawn at the first hasPixels(). The
 * drawing state sits in a separate block that exists only for pictures drawn on demand. Reading
 * code must go through hasPixels() first, which both triggers the drawing and checks the size.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
// Out-of-range channels are clamped first, and halves round up: 0.5 gives 127.5, stored as 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Kept behind a pointer because a once_flag and an atomic cannot be moved, while a Sprite can.
struct Sprite::OnDemand {
    std::function<void(Sprite&)> draw;
    std::once_flag once;
    std::atomic<bool> drawn{false};
};

Sprite::Sprite() = default;
// Defined here, where OnDemand is complete, as the unique_ptr needs that to delete it.
Sprite::~Sprite() = default;
Sprite::Sprite(Sprite&&) noexcept = default;
Sprite& Sprite::operator=(Sprite&&) noexcept = default;

void Sprite::drawOnDemand(std::function<void(Sprite&)> draw) {
    pixels.clear();
    onDemand_ = std::make_unique<OnDemand>();
    onDemand_->draw = std::move(draw);
}

// The acquire pairs with the release store after drawing, so a thread that sees the flag set also
// sees the finished pixels.
bool Sprite::pixelsPending() const { return onDemand_ && !onDemand_->drawn.load(std::memory_order_acquire); }

bool Sprite::hasPixels() const {
    if (pixelsPending()) {
        std::call_once(onDemand_->once, [this] {
            // Sprites are made by make_shared<Sprite> and shared as const: the object itself is
            // never const, and nothing reads its pixels before this has returned.
            Sprite& self = const_cast<Sprite&>(*this);
            // The callback must write pixels directly: calling hasPixels() or setPixel() on this
            // sprite would enter the same call_once again and never return.
            onDemand_->draw(self);
            onDemand_->draw = nullptr;  // what it captured is not needed again
            onDemand_->drawn.store(true, std::memory_order_release);
        });
    }
    // Four bytes per pixel, so a 10 x 5 sprite needs exactly 200.
    return !pixels.empty() && pixels.size() == static_cast<std::size_t>(width) * height * 4;
}

Vec2 Sprite::worldSize() const {
    if (pixelsPerUnit <= 0) return {};
    return {static_cast<float>(width) / pixelsPerUnit, static_cast<float>(height) / pixelsPerUnit};
}

std::shared_ptr<Sprite> Sprite::create(std::string name, int width, int height, float pixelsPerUnit, Vec2 pivot,
                                       Color fill) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = std::max(width, 0);
    s->height = std::max(height, 0);
    s->pixelsPerUnit = pixelsPerUnit;
    s->pivot = pivot;
    s->pixels.resize(static_cast<std::size_t>(s->width) * s->height * 4);
    for (std::size_t i = 0; i < s->pixels.size(); i += 4) {
        s->pixels[i] = toByte(fill.r);
        s->pixels[i + 1] = toByte(fill.g);
        s->pixels[i + 2] = toByte(fill.b);
        s->pixels[i + 3] = toByte(fill.a);
    }
    return s;
}

void Sprite::setPixel(int x, int y, Color c) {
    // The bounds come first, so a point outside does not set off the drawing of a pending picture.
    if (x < 0 || y < 0 || x >= width || y >= height || !hasPixels()) return;
    // With width 10, the pixel x = 3, y = 2 starts at byte (20 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    pixels[i] = toByte(c.r);
    pixels[i + 1] = toByte(c.g);
    pixels[i + 2] = toByte(c.b);
    pixels[i + 3] = toByte(c.a);
    ++version;
}

}  // namespace engine
