#pragma once
// Deterministic pseudo-random generator (PCG32). The same seed gives the same draws on every
// platform, which the headless runs and the tests rely on.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint32_t next();
    /// A whole number from a to b - 1 (a when b <= a).
    int range(int a, int b);
    /// A real number from a to b, both ends included.
    float range(float a, float b);

private:
    std::uint64_t state_ = 0, inc_ = 0;
};

}  // namespace engine
