// Easing curves: names and order of the table, end points, one midpoint each, and symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

struct CurveCase {
    Ease ease;
    const char* name;
    float mid;  // value at t = 0.5
};

// Index order is the table's order: the i-th row must be curve number i.
const CurveCase kCurves[] = {
    {Ease::Unset, "Unset", 0.75f},
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InSine, "InSine", 0.2928932f},
    {Ease::OutSine, "OutSine", 0.7071068f},
    {Ease::InOutSine, "InOutSine", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},
    {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f},
    {Ease::InQuart, "InQuart", 0.0625f},
    {Ease::OutQuart, "OutQuart", 0.9375f},
    {Ease::InOutQuart, "InOutQuart", 0.5f},
    {Ease::InQuint, "InQuint", 0.03125f},
    {Ease::OutQuint, "OutQuint", 0.96875f},
    {Ease::InOutQuint, "InOutQuint", 0.5f},
    {Ease::InExpo, "InExpo", 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.96875f},
    {Ease::InOutExpo, "InOutExpo", 0.5f},
    {Ease::InCirc, "InCirc", 0.1339746f},
    {Ease::OutCirc, "OutCirc", 0.8660254f},
    {Ease::InOutCirc, "InOutCirc", 0.5f},
    {Ease::InElastic, "InElastic", -0.015625f},
    {Ease::OutElastic, "OutElastic", 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.5f},
    {Ease::InBack, "InBack", -0.0876975f},
    {Ease::OutBack, "OutBack", 1.0876975f},
    {Ease::InOutBack, "InOutBack", 0.5f},
    {Ease::InBounce, "InBounce", 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.765625f},
    {Ease::InOutBounce, "InOutBounce", 0.5f},
    {Ease::Flash, "Flash", 0.5f},
    {Ease::InFlash, "InFlash", 0.8535534f},
    {Ease::OutFlash, "OutFlash", 0.1464466f},
    {Ease::InOutFlash, "InOutFlash", 0.5f},
    {Ease::INTERNAL_Zero, "INTERNAL_Zero", 0.5f},
    {Ease::INTERNAL_Custom, "INTERNAL_Custom", 0.5f},
};

}  // namespace

TEST(Ease, TableOrderNamesEndPointsAndMidpoints) {
    ASSERT_EQ(std::size(kCurves), static_cast<std::size_t>(kEaseCount));
    for (int i = 0; i < kEaseCount; ++i) {
        const CurveCase& c = kCurves[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.ease), i);
        EXPECT_EQ(std::string(easeName(i)), c.name);
        EXPECT_EQ(easeFromIndex(i), c.ease);
        EXPECT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.mid, 1e-5f);
    }
}

TEST(Ease, OutsideTheTable) {
    EXPECT_STREQ(easeName(-1), "");
    EXPECT_STREQ(easeName(kEaseCount), "");
    EXPECT_EQ(easeFromIndex(kEaseCount), Ease::Unset);
    // Progress outside [0, 1] is clamped rather than extrapolated.
    EXPECT_EQ(evaluateEase(Ease::OutBack, -0.5f), 0.0f);
    EXPECT_EQ(evaluateEase(Ease::InBack, 1.5f), 1.0f);
}

TEST(Ease, UnsetIsOutQuad) {
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        EXPECT_FLOAT_EQ(evaluateEase(Ease::Unset, t), -t * (t - 2.0f)) << t;
        EXPECT_FLOAT_EQ(evaluateEase(Ease::Unset, t), evaluateEase(Ease::OutQuad, t)) << t;
    }
}

// Every family's Out curve is its In curve turned about the centre, and every InOut curve is
// symmetric about (0.5, 0.5): checked away from the midpoint, where the table above cannot see.
TEST(Ease, FamiliesAreMirrorImages) {
    const Ease firstIn[] = {Ease::InSine, Ease::InQuad, Ease::InCubic, Ease::InQuart, Ease::InQuint, Ease::InExpo,
                            Ease::InCirc, Ease::InElastic, Ease::InBack, Ease::InBounce, Ease::InFlash};
    for (Ease in : firstIn) {
        const Ease out = static_cast<Ease>(static_cast<int>(in) + 1);
        const Ease inOut = static_cast<Ease>(static_cast<int>(in) + 2);
        SCOPED_TRACE(easeName(static_cast<int>(in)));
        for (float t : {0.1f, 0.27f, 0.4f, 0.66f, 0.9f}) {
            EXPECT_NEAR(evaluateEase(out, t), 1.0f - evaluateEase(in, 1.0f - t), 2e-5f) << t;
            EXPECT_NEAR(evaluateEase(inOut, t), 1.0f - evaluateEase(inOut, 1.0f - t), 2e-5f) << t;
        }
    }
}

TEST(Ease, OvershootingCurvesLeaveTheRange) {
    auto extremes = [](Ease e) {
        float lo = 0, hi = 1;
        for (int i = 1; i < 1000; ++i) {
            const float v = evaluateEase(e, static_cast<float>(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    // InBack dips to about -0.1 with the 1.70158 overshoot; OutBack mirrors it above 1.
    EXPECT_NEAR(extremes(Ease::InBack).first, -0.1f, 0.002f);
    EXPECT_NEAR(extremes(Ease::OutBack).second, 1.1f, 0.002f);
    EXPECT_LT(extremes(Ease::OutElastic).first, 0.0f + 1e-6f);
    EXPECT_GT(extremes(Ease::OutElastic).second, 1.3f);
    // Bounce stays inside [0, 1].
    EXPECT_GE(extremes(Ease::OutBounce).first, 0.0f);
    EXPECT_LE(extremes(Ease::OutBounce).second, 1.0f + 1e-6f);
}

// The Flash curves swing between start and end: five crossings of the half-way line each, bunched
// later for In and earlier for Out than the even spacing of Flash.
TEST(Ease, FlashCurvesSwingAndBunch) {
    auto crossings = [](Ease e) {
        std::vector<float> at;
        bool above = false;
        for (int i = 1; i <= 4000; ++i) {
            const float t = static_cast<float>(i) / 4000.0f;
            const bool nowAbove = evaluateEase(e, t) > 0.5f;
            if (nowAbove != above) at.push_back(t);
            above = nowAbove;
        }
        return at;
    };
    const auto even = crossings(Ease::Flash);
    const auto in = crossings(Ease::InFlash);
    const auto out = crossings(Ease::OutFlash);
    const auto both = crossings(Ease::InOutFlash);
    ASSERT_EQ(even.size(), 5u);
    ASSERT_EQ(in.size(), 5u);
    ASSERT_EQ(out.size(), 5u);
    ASSERT_EQ(both.size(), 5u);
    EXPECT_NEAR(even[0], 0.1f, 1e-3f);
    EXPECT_NEAR(even[4], 0.9f, 1e-3f);
    EXPECT_GT(in[0], even[0]);
    EXPECT_LT(in[4] - in[3], even[4] - even[3]);    // denser towards the end
    EXPECT_LT(out[1] - out[0], even[1] - even[0]);  // denser at the start
    EXPECT_GT(both[2] - both[1], even[2] - even[1]);  // InOut: sparse in the middle, dense at both ends
    EXPECT_LT(both[1] - both[0], even[1] - even[0]);
    EXPECT_LT(both[4] - both[3], even[4] - even[3]);
    // Between the flashes the value comes all the way back to the start.
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.4f), 0.0f, 1e-5f);
}
