#pragma once
// Colours read off the off-screen pictures, for the picture tests: a pixel as whole 0..255
// channels, a picture read at screen points (pixels, origin bottom-left, y up), and a match
// within a tolerance that prints both colours when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "engine/core/Math.h"

namespace picturetest {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
    /// The largest difference of one channel.
    int distance(Rgb o) const { return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)}); }
};

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline int toByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

inline Rgb rgb(engine::Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b)}; }

inline ::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance = 3) {
    if (actual.distance(expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual << ", expected " << expected;
}

/// A picture as the off-screen renderer hands it back: RGBA bytes, top row first.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;

    bool inside(engine::Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; }
    Rgb at(engine::Vec2 p) const {
        const int x = static_cast<int>(std::floor(p.x)), row = h - 1 - static_cast<int>(std::floor(p.y));
        const std::size_t i = (static_cast<std::size_t>(row) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

}  // namespace picturetest
