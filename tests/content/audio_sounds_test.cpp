// The synthesised clips: rate, length, level, fades, made once and shared, the music's seamless
// loop, and its silent stand-in for a host that makes it after its first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "game_scene_fixture.h"
#include "services/SoundManager.h"

namespace {

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST(Sounds, ClipsHaveTheirLengthLevelAndQuietEnds) {
    struct Case {
        const char* name;
        engine::AudioClipRef (*make)();
        float minSeconds, maxSeconds;
        bool loops;
    };
    const Case cases[] = {{"beep", app::makeBeep, 0.05f, 0.12f, false},
                          {"fail", app::makeFail, 0.4f, 0.8f, false},
                          {"success", app::makeSuccess, 0.4f, 0.8f, false},
                          {"music", app::makeMusicLoop, 8, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::AudioClipRef clip = c.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate(), 48000);
        EXPECT_TRUE(clip->compact());
        EXPECT_GE(clip->duration(), c.minSeconds);
        EXPECT_LE(clip->duration(), c.maxSeconds);
        const std::vector<float> s = clip->toFloats();
        EXPECT_GT(peak(s), 0.1f);
        EXPECT_LE(peak(s), 0.5f);  // room on top for the sounds mixed over it
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
        if (!c.loops) {
            EXPECT_LT(std::fabs(s.front()), 1e-3f);
            EXPECT_LT(std::fabs(s.back()), 1e-3f);
        }
        EXPECT_EQ(c.make(), clip);  // synthesised once, then shared
    }
}

TEST(Sounds, MusicLoopFlowsFromItsLastSampleIntoItsFirst) {
    const engine::AudioClipRef music = app::makeMusicLoop();
    const std::vector<float> s = music->toFloats();
    const std::size_t n = s.size();
    // The step across the seam is no bigger than the steps on either side of it.
    float largestStep = 0;
    for (std::size_t i = 1; i < 2000; ++i) {
        largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
        largestStep = std::max(largestStep, std::fabs(s[n - i] - s[n - i - 1]));
    }
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    EXPECT_GT(std::fabs(s.front()) + std::fabs(s.back()), 0.0f);  // it rings across the seam
}

// A page shows its first frame before it makes the sounds: until then the scene holds silent
// stand-ins of their lengths, which the sounds then replace, the music taking over from where its
// stand-in had got to. A scene built afterwards gets the sounds themselves.
using SoundsLaterTest = gametest::GameSceneTest;

TEST_F(SoundsLaterTest, SoundsMadeAfterTheFirstFrameTakeOverFromTheirStandIns) {
    run->soundsLater = true;
    Open();
    engine::AudioSource* music = canvas().music();
    SoundManager* effects = world.findObjectOfType<SoundManager>();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
    const engine::AudioClipRef standIn = music->clip, beepStandIn = effects->soundBeep;
    ASSERT_TRUE(standIn && beepStandIn);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(peak(standIn->toFloats()), 0.0f);
    EXPECT_EQ(peak(beepStandIn->toFloats()), 0.0f);
    Frames(30);
    music->setTime(3.5f);

    app::swapInSounds(world);
    EXPECT_EQ(music->clip, app::makeMusicLoop());
    EXPECT_EQ(music->clip->frameCount(), standIn->frameCount());
    EXPECT_FLOAT_EQ(music->time(), 3.5f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(effects->soundBeep, app::makeBeep());
    EXPECT_EQ(effects->soundBeep->frameCount(), beepStandIn->frameCount());
    EXPECT_EQ(effects->soundFail, app::makeFail());
    EXPECT_EQ(effects->soundSuccess, app::makeSuccess());

    world.loadScene("Game");
    EXPECT_EQ(canvas().music()->clip, app::makeMusicLoop());
    EXPECT_EQ(world.findObjectOfType<SoundManager>()->soundFail, app::makeFail());
}
