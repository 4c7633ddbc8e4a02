// The six layouts and the dark pass, read back from the squares of a real set-up.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::GameSceneTest;

struct LayoutRow {
    int level;
    std::vector<float> theta;   // placement angle of each square, in placement order
    std::vector<float> factor;  // radius factor, repeated cyclically over the squares
    int darkWithNoFailure;
    int darkAfterThreeFailures;
};

// theta of square i when every perAngle squares share one angle, steps apart.
std::vector<float> Evenly(int count, float step, int perAngle = 1) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<float>(i / perAngle) * step);
    return out;
}

const std::vector<LayoutRow> kLayouts = {
    {1, {0}, {1}, 0, 0},                                                               // rim, one square: never dark
    {2, {0, 180}, {1, 0.99f}, 1, 1},                                                   // spiral
    {3, {0, 72, 144, 216, 288}, {5 / 6.f, 5 / 7.f, 5 / 8.f, 5 / 9.f, 5 / 8.f}, 2, 1},  // zig-zag
    {4, {0, 0, 144, 144, 288, 288}, {1, 0.7f}, 2, 1},                                  // pairs: n = 5 gives six
    {5, {0, 164, 328, 492, 576}, {1, 0.85f, 0.7f, 0.55f, 1}, 2, 1},                    // staircase, twice round
    {6, Evenly(5, 72), {1}, 2, 1},
    {7, Evenly(5, 72), {1, 0.6f, 0.75f}, 2, 1},
    {12, Evenly(22, 360 / 22.f), {1}, 4, 3},
    {19, Evenly(29, 360 / 29.f), {0.7f, 0.54f, 0.525f, 0.9f, 0.42f, 0.675f}, 10, 5},  // odd, ends in 9
    {24, Evenly(34, 360 / 34.f), {0.8f, 1}, 6, 4},                                    // even, ends in 4
    {34, Evenly(44, 720 / 44.f, 2), {1, 0.7f}, 12, 7},
};

float AngleGap(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

class GameLayoutTest : public GameSceneTest {
protected:
    void SetUpLevel(int level, int failures) {
        RunInFrame([&] {
            Util::SetCountGameOver(failures);
            canvas().PlayLevel(level);
        });
    }
};

TEST_F(GameLayoutTest, EveryLayoutPlacesItsSquaresAndDarkensItsShare) {
    Open();
    for (const LayoutRow& row : kLayouts) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        for (int failures : {0, 3}) {
            SetUpLevel(row.level, failures);
            ASSERT_FLOAT_EQ(game().positionTouchBorder, 10);
            const std::vector<DotManager*> squares = SquaresInPlay();
            ASSERT_EQ(squares.size(), row.theta.size());
            ASSERT_EQ(game().LIST_SQUARE.size(), squares.size());
            int dark = 0;
            for (std::size_t i = 0; i < squares.size(); ++i) {
                const float theta = row.theta[i];
                const float f = row.factor[i % row.factor.size()];
                const engine::Transform& t = squares[i]->transform();
                ASSERT_EQ(t.parent(), game().obstaclesParent.get());
                // In the ring's frame: (-R f sin theta, -R f cos theta), turned by -theta.
                const float r = theta * engine::kDegToRad;
                EXPECT_NEAR(t.localPosition().x, -10 * f * std::sin(r), 1e-3) << "square " << i;
                EXPECT_NEAR(t.localPosition().y, -10 * f * std::cos(r), 1e-3) << "square " << i;
                EXPECT_LT(AngleGap(t.localRotation(), -theta), 1e-3) << "square " << i;
                dark += squares[i]->isBlack() ? 1 : 0;
            }
            EXPECT_EQ(dark, failures == 0 ? row.darkWithNoFailure : row.darkAfterThreeFailures);
        }
    }
}

// Up to the int limit, as another tool may store it; a count below 0 counts as none.
TEST_F(GameLayoutTest, ManyFailuresStillLeaveOneDarkSquare) {
    Open();
    for (const auto& [failures, expected] : {std::pair{1000, 1}, {2147483647, 1}, {-5, 12}, {-2147483647 - 1, 12}}) {
        SetUpLevel(34, failures);
        int dark = 0;
        for (DotManager* s : SquaresInPlay()) dark += s->isBlack() ? 1 : 0;
        EXPECT_EQ(dark, expected) << failures << " failures";
    }
}

// Light squares get two writes of light, dark ones one: the light ones sit 0.01 nearer the camera.
TEST_F(GameLayoutTest, LightSquaresSitInFrontOfDarkOnes) {
    Open();
    SetUpLevel(12, 0);
    for (DotManager* s : SquaresInPlay())
        EXPECT_NEAR(s->transform().localPosition().z, s->isBlack() ? -0.01f : -0.02f, 1e-4);
}

// Indices, in placement order, of the dark squares of three set-ups of level 34 in a fresh run.
std::vector<std::set<int>> DarkSquaresOfThreeSetUps() {
    RunScope run;
    run->shuffleSeed = 77;
    std::vector<std::set<int>> sets;
    {
        engine::World world;
        RegisterScenes(world);
        world.loadScene("Game");
        for (int run = 0; run < 3; ++run) {
            world.findObjectOfType<CanvasManager>()->PlayLevel(34);
            std::set<int> dark;
            int i = 0;
            for (const auto& s : world.findObjectOfType<PoolSystem>()->squares)
                if (s && s->isEnable) {
                    if (s->isBlack()) dark.insert(i);
                    ++i;
                }
            sets.push_back(dark);
        }
    }
    return sets;
}

// Successive set-ups of one level differ; a second run with the same shuffle seed repeats them.
TEST(GameShuffle, SetUpsDifferAndRunsRepeat) {
    const auto first = DarkSquaresOfThreeSetUps();
    const auto second = DarkSquaresOfThreeSetUps();
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    EXPECT_EQ(first, second);
}

}  // namespace
