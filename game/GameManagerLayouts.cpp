// The six layouts that place a level's squares on the ring, and the dark pass that follows them.
//
// Every square is placed the same way: turn the ring to the square's angle theta, then take a
// square from the pool at the ring's bottom point scaled by the radius factor f, world rotation 0,
// under the ring. In the ring's own frame a square thus sits at (-R f sin theta, -R f cos theta),
// turned by -theta, its +Y pointing at the centre. The ring is left at the last square's angle.
//
// All arithmetic is 32-bit float in the order written: the positions of a level must come out the
// same to the last bit on every run and platform.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <utility>

#include "engine/core/Transform.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "services/RunContext.h"

void GameManager::PlaceSquare(float theta, engine::Vec3 p) {
    obstaclesParent->setEulerAngles({0, 0, theta});
    SpawnOnRing(p);
}

void GameManager::SpawnOnRing(engine::Vec3 p) {
    LIST_SQUARE.emplace_back(poolSystem()->SpawnSquare(p, rot(), parent()));
}

void GameManager::CreateDotOnCircle() {
    LIST_SQUARE = {};
    switch (Level % 6) {
        case 0:
            CreateParralax(1, 1, 1);
            break;
        case 1:
            CreateParralax(1, 2, 3);
            break;
        case 2:
            CreateSpiral();
            break;
        case 3:
            CreateTriangle();
            break;
        case 4:
            CreateUpAndDown();
            break;
        case 5:
            CreateEscalier();
            break;
        default:
            break;
    }
    CreateBlackSquare();
}

// Rim squares with radius factors cycling through parralaxLength values; with (1, 2, 3) these are
// 1, 0.6, 0.75. On levels ending in 4 or 9 the base factor alternates 0.8 / 1.0, less 0.1 on odd
// levels.
void GameManager::CreateParralax(std::int32_t decal, std::int32_t gap, std::int32_t parralaxLength) {
    const int n = numberDotsOnCircle;
    if (n <= 0) return;
    std::int32_t s = 0;
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i * 360) / static_cast<float>(n);
        float b = 1;
        if (Level % 5 == 4) b = (i % 2 == 0 ? 0.8f : 1.0f) - static_cast<float>(Level % 2) / 10.0f;
        const engine::Vec3 p = pos() * b * static_cast<float>(parralaxLength) * static_cast<float>(decal) /
                               static_cast<float>((s % parralaxLength) + decal * parralaxLength);
        PlaceSquare(theta, p);
        s += gap;
    }
}

// Inward spiral: 0.01 R nearer the centre with every square.
void GameManager::CreateSpiral() {
    const int n = numberDotsOnCircle;
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i * 360) / static_cast<float>(n);
        PlaceSquare(theta, pos() * static_cast<float>(100 - i) / 100.0f);
    }
}

// Zig-zag: t runs 1, 2, 3, 4, 3, 2, 1, 2, ... and the factor is 5 / (t + 5).
void GameManager::CreateTriangle() {
    const int n = numberDotsOnCircle;
    int t = 1;
    int d = 1;
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i * 360) / static_cast<float>(n);
        const engine::Vec3 p = pos() * 5.0f / static_cast<float>(t + 5);
        if (t >= 4) d = -1;
        if (t <= 1) d = 1;
        PlaceSquare(theta, p);
        t += d;
    }
}

// Outer-inner pairs every 720 / n degrees. The count is tested before each pair only, so an odd n
// gets one square more.
void GameManager::CreateUpAndDown() {
    const int n = numberDotsOnCircle;
    int k = 0;
    while (static_cast<int>(LIST_SQUARE.size()) < n) {
        const float theta = static_cast<float>(k * 360) / (static_cast<float>(n) * 0.5f);
        PlaceSquare(theta, pos());
        SpawnOnRing(pos() * 0.7f);
        ++k;
    }
}

// Staircase of four steps, each 20 degrees further on and 0.15 R further in, circling twice. The
// step runs on the factor itself: 1 - 0.15 - 0.15 is just above 0.7 in float, so a fourth step
// (0.55) follows before it starts over at 1.
void GameManager::CreateEscalier() {
    const int n = numberDotsOnCircle;
    float b = 0;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (b >= 0.7f) {
            b -= 0.15f;
            ++k;
        } else {
            b = 1;
            k = 0;
        }
        const float theta = static_cast<float>(20 * k) + static_cast<float>(i * 360) / (static_cast<float>(n) * 0.5f);
        PlaceSquare(theta, pos() * b);
    }
}

// The dark pass: shuffle, everything light, then the first D squares of the shuffled list dark,
// D = floor(N / (6 - Level mod 4 + failures)) + 1. Light squares get two writes of false and so sit
// 0.01 in front of the dark ones.
void GameManager::CreateBlackSquare() {
    engine::Random shuffle(NextShuffleSeed());
    std::size_t m = LIST_SQUARE.size();
    while (m > 1) {
        const auto j = static_cast<std::size_t>(shuffle.range(0, static_cast<int>(m)));
        --m;
        std::swap(LIST_SQUARE[j], LIST_SQUARE[m]);
    }

    for (const auto& square : LIST_SQUARE) square->isBlack(false);
    if (LIST_SQUARE.size() == 1) {
        LIST_SQUARE[0]->isBlack(false);
        return;
    }

    const int count = static_cast<int>(LIST_SQUARE.size());
    // A stored count below 0 (no version of the game writes one) is no failure at all; the
    // divisor is summed in 64 bits, as the count may be anything up to the int limit.
    const long long failures = std::max(0, Util::GetCountGameOver());
    const long long divisor = (5 - Level % 4) + 1 + failures;
    const int dark = static_cast<int>(static_cast<float>(count) / static_cast<float>(divisor)) + 1;
    for (int j = 0; j < count; ++j) LIST_SQUARE[static_cast<std::size_t>(j)]->isBlack(j < dark);

    // Some layouts put two squares on one place (a spiral whose turns meet, groups a whole number
    // of turns apart). A light square under a dark one could never be slashed, and the level
    // never won: a place with a dark square on it is dark through and through.
    constexpr float kSamePlace = 0.01f;  // world units, in the ring's frame
    for (const auto& light : LIST_SQUARE) {
        if (light->isBlack()) continue;
        const engine::Vec3 at = light->transform().localPosition();
        for (int j = 0; j < dark && j < count; ++j) {
            const engine::Vec3 d = LIST_SQUARE[static_cast<std::size_t>(j)]->transform().localPosition() - at;
            if (std::abs(d.x) < kSamePlace && std::abs(d.y) < kSamePlace) {
                light->isBlack(true);
                break;
            }
        }
    }
}

// With no seed given every shuffle generator is seeded from the clock; the counter keeps two
// set-ups within one clock tick apart.
std::uint64_t GameManager::NextShuffleSeed() {
    RunContext& run = RunContext::Current();
    if (run.shuffleSeed) {
        const std::uint64_t high = shuffleSeeds_.next();
        return (high << 32) | shuffleSeeds_.next();
    }
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(ticks) ^ (++run.clockShuffles * 0x9e3779b97f4a7c15ULL);
}
