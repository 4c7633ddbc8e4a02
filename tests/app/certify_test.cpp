// --certify: the built-in player proves levels winnable, each in a session of its own, on several
// threads at once.
#include "app/Certify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Fifty levels spread over the game, 1, 21, ..., 981, certified on four threads: each one is won,
// with a window of whole frames of at least one frame, and the same result comes out on one thread.
TEST(Certify, FiftyLevelsSpreadOverTheGameAreWon) {
    std::vector<int> levels;
    for (int level = 1; level <= 999; level += 20) levels.push_back(level);
    ASSERT_EQ(levels.size(), 50u);
    const auto certificates = app::CertifyLevels(levels, 4);
    ASSERT_EQ(certificates.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const app::LevelCertificate& c = certificates[i];
        SCOPED_TRACE("level " + std::to_string(levels[i]));
        EXPECT_EQ(c.level, levels[i]);
        EXPECT_TRUE(c.won);
        EXPECT_GE(c.attempts, 1);
        EXPECT_LE(c.attempts, app::kMaxAttempts);
        ASSERT_TRUE(c.windowMs.has_value());
        const double frames = *c.windowMs / (1000.0 / 60);
        EXPECT_GE(frames, 1 - 1e-9);
        EXPECT_NEAR(frames, std::round(frames), 1e-6);
    }
    const std::vector<int> some(levels.begin(), levels.begin() + 6);
    const auto alone = app::CertifyLevels(some, 1);
    for (std::size_t i = 0; i < some.size(); ++i) {
        EXPECT_EQ(alone[i].attempts, certificates[i].attempts);
        EXPECT_EQ(alone[i].windowMs, certificates[i].windowMs);
    }
}

// Level 65 lays its 40 squares in groups 72 degrees apart, so the sixth group lands on the first:
// a light square under a dark one could never be slashed (20 attempts lost). A place with a dark
// square on it is now dark through and through, and the level is won.
TEST(Certify, ALevelWithTwoSquaresOnOnePlaceIsWon) {
    const app::LevelCertificate c = app::CertifyLevel(65);
    EXPECT_TRUE(c.won);
    EXPECT_LT(c.attempts, app::kMaxAttempts);
    EXPECT_TRUE(c.windowMs.has_value());
}

TEST(Certify, TheJsonListsEveryLevelAndCountsTheWins) {
    const std::vector<app::LevelCertificate> levels = {{3, true, 2, 50.0}, {65, false, 20, std::nullopt}};
    const std::string json = app::CertificatesJson(levels);
    EXPECT_EQ(json,
              "{\"levels\": [\n  {\"level\": 3, \"won\": true, \"attempts\": 2, \"window_ms\": 50},\n"
              "  {\"level\": 65, \"won\": false, \"attempts\": 20, \"window_ms\": null}],\n"
              " \"won\": 1, \"of\": 2}\n");
}

}  // namespace
