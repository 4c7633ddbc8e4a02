/*
 * Steps a 64-bit linear congruential state and scrambles its old value into 32 bits, which both
 * ranges draw from.
 */
#include "engine/core/Random.h"

namespace engine {

void Random::setSeed(std::uint64_t seed) {
    state_ = 0;
    // Must be odd for the state to reach its full 2^64 period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask matters when rot is 0: a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    // With span 3, only 4294967295 is redrawn.
    do r = next(); while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::range(float a, float b) {
    // A float holds 24 bits exactly, so the top draw gives exactly 1.
    const float unit = static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);  // [0, 1]
    return a + (b - a) * unit;
}

}  // namespace engine
