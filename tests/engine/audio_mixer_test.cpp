// The mixer and audio sources: one-shots on top, pitch in both directions, looping, resampling,
// silence of inactive or muted sources, and a mix that never leaves ±1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

AudioClipRef constantClip(float value, int frames, int rate = 48000) {
    return makeAudioClip("dc", rate, std::vector<float>(static_cast<std::size_t>(frames), value));
}

/// 0 at the first sample up to 0.5 at the last: small enough to pass the soft clipper unchanged.
AudioClipRef rampClip(int frames, int rate = 48000) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = 0.5f * i / (frames - 1);
    return makeAudioClip("ramp", rate, std::move(s));
}

/// The ramp's value at a fractional position, wrapping when `loop`.
float rampAt(double pos, int frames, bool loop) {
    if (loop) pos -= frames * std::floor(pos / frames);
    const int i = static_cast<int>(std::floor(pos));
    const double f = pos - i;
    auto at = [&](int k) { return 0.5f * (loop ? k % frames : k) / (frames - 1); };
    return static_cast<float>(at(i) + (at(i + 1) - at(i)) * f);
}

class MixerTest : public ::testing::Test {
protected:
    World world;
    GameObject& object = world.createObject("speaker");
    AudioSource& source = object.addComponent<AudioSource>();
    Mixer& mixer = world.audio();

    /// Left channel of the next `frames` frames (the right one is checked to match).
    std::vector<float> render(int frames) {
        std::vector<float> stereo(static_cast<std::size_t>(2 * frames));
        mixer.render(stereo.data(), frames);
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            left[static_cast<std::size_t>(i)] = stereo[static_cast<std::size_t>(2 * i)];
            EXPECT_EQ(stereo[static_cast<std::size_t>(2 * i)], stereo[static_cast<std::size_t>(2 * i + 1)]);
        }
        return left;
    }
};

}  // namespace

TEST_F(MixerTest, OneShotsOverlapInsteadOfCuttingEachOther) {
    const AudioClipRef beep = constantClip(0.2f, 480);
    source.playOneShot(beep);
    EXPECT_NEAR(render(100).back(), 0.2f, 1e-6f);
    source.playOneShot(beep);
    const std::vector<float> both = render(380);  // frames 100..479: the two beeps sum
    EXPECT_NEAR(both.front(), 0.4f, 1e-6f);
    EXPECT_NEAR(both.back(), 0.4f, 1e-6f);
    EXPECT_NEAR(render(100).back(), 0.2f, 1e-6f);  // frames 480..579: the first has ended
    EXPECT_EQ(render(1).back(), 0.0f);
    EXPECT_EQ(mixer.activeOneShots(), 0);
}

TEST_F(MixerTest, OneShotsPlayOnTopOfTheMainClipAndFollowItsSettings) {
    source.clip = constantClip(0.1f, 48000);
    source.loop = true;
    source.play();
    source.volume = 0.5f;
    source.pitch = 2;
    source.playOneShot(constantClip(0.4f, 480), 0.5f);
    EXPECT_NEAR(render(1).back(), 0.5f * (0.1f + 0.5f * 0.4f), 1e-6f);
    render(238);
    EXPECT_EQ(mixer.activeOneShots(), 1);
    render(2);  // at twice the speed the one-shot's 480 frames last 240
    EXPECT_EQ(mixer.activeOneShots(), 0);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(render(1).back(), 0.05f, 1e-6f);
}

TEST_F(MixerTest, PitchAndRateSetTheStepThroughTheClip) {
    constexpr int n = 100;
    struct Case {
        float pitch;
        int clipRate;
        double step;  // clip frames per output frame
    };
    const Case cases[] = {{1, 48000, 1},      {-1, 48000, -1},        {2, 48000, 2}, {1, 24000, 0.5},
                          {-0.5f, 96000, -1}, {-0.25f, 48000, -0.25}, {0, 48000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " at " << c.clipRate << " Hz");
        source.clip = rampClip(n, c.clipRate);
        source.pitch = c.pitch;
        source.play();
        const double start = c.pitch < 0 ? n - 1 : 0;
        const std::vector<float> out = render(40);
        for (int k = 0; k < 40; ++k)
            EXPECT_NEAR(out[static_cast<std::size_t>(k)], rampAt(start + k * c.step, n, false), 1e-5f);
        source.stop();
    }
}

TEST_F(MixerTest, NegativePitchPlaysTheWholeClipBackwardsThenStops) {
    constexpr int n = 100;
    source.clip = rampClip(n);
    source.pitch = -1;
    source.play();
    const std::vector<float> out = render(n);
    EXPECT_NEAR(out.front(), 0.5f, 1e-6f);
    for (int k = 1; k < n; ++k) EXPECT_LT(out[static_cast<std::size_t>(k)], out[static_cast<std::size_t>(k - 1)]);
    EXPECT_NEAR(out.back(), 0.0f, 1e-6f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(render(5).front(), 0.0f);
}

TEST_F(MixerTest, LoopingWrapsForwardsAndBackwards) {
    constexpr int n = 100;
    source.clip = rampClip(n);
    source.loop = true;
    source.play();
    const std::vector<float> forwards = render(150);
    EXPECT_NEAR(forwards[120], rampAt(20, n, true), 1e-6f);
    // Half speed across the seam interpolates between the last sample and the first.
    source.setTime(99.0f / 48000);
    source.pitch = 0.5f;
    EXPECT_NEAR(render(2)[1], rampAt(99.5, n, true), 1e-4f);

    source.setTime(10.0f / 48000);
    source.pitch = -1;
    const std::vector<float> backwards = render(250);  // 10 down to 0, then 99 down, twice round
    EXPECT_NEAR(backwards[10], rampAt(0, n, true), 1e-4f);
    EXPECT_NEAR(backwards[11], rampAt(99, n, true), 1e-4f);
    EXPECT_NEAR(backwards[249], rampAt(10 - 249, n, true), 1e-4f);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(MixerTest, InactiveDisabledAndMutedSourcesAreSilent) {
    source.clip = constantClip(0.3f, 4800);
    source.loop = true;
    source.play();
    EXPECT_NEAR(render(10).back(), 0.3f, 1e-6f);

    source.mute = true;
    const float before = source.time();
    EXPECT_EQ(render(480).back(), 0.0f);
    EXPECT_NEAR(source.time() - before, 0.01f, 1e-6f);  // a muted source keeps its place
    source.mute = false;

    mixer.setMuted(true);
    EXPECT_EQ(render(10).back(), 0.0f);
    mixer.setMuted(false);
    mixer.masterVolume = 0.5f;
    EXPECT_NEAR(render(10).back(), 0.15f, 1e-6f);
    mixer.masterVolume = 1;

    source.playOneShot(constantClip(0.2f, 4800));
    object.setActive(false);
    EXPECT_EQ(mixer.sourceCount(), 0);
    EXPECT_EQ(mixer.activeOneShots(), 0);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(render(10).back(), 0.0f);
    source.playOneShot(constantClip(0.2f, 4800));  // refused while inactive
    object.setActive(true);
    EXPECT_EQ(render(10).back(), 0.0f);  // going inactive stopped it; it does not resume by itself

    source.play();
    source.setEnabled(false);
    EXPECT_EQ(render(10).back(), 0.0f);
    source.setEnabled(true);
    source.play();
    world.destroy(object);  // leaves the mixer: rendering afterwards must not touch it
    EXPECT_EQ(mixer.sourceCount(), 0);
    EXPECT_EQ(render(10).back(), 0.0f);
}

TEST_F(MixerTest, PlayBeforeTheFirstEnableStartsOnceEnabled) {
    world.beginBuild();
    GameObject& music = world.createObject("music");
    AudioSource& late = music.addComponent<AudioSource>();
    late.clip = constantClip(0.25f, 480);
    late.play();
    world.endBuild();
    EXPECT_NEAR(render(1).back(), 0.25f, 1e-6f);
}

TEST_F(MixerTest, ManyLoudSoundsBendTowardsOneAndNeverPast) {
    for (float sign : {1.0f, -1.0f}) {
        for (int i = 0; i < 40; ++i) source.playOneShot(constantClip(0.9f * sign, 100));
        EXPECT_EQ(mixer.activeOneShots(), Mixer::kOneShotVoices);
        for (float v : render(100)) {
            EXPECT_LT(std::fabs(v), 1.0f);
            EXPECT_GT(v * sign, 0.95f);  // loud, same sign: bent, not wrapped
        }
    }
    // The bend is smooth and keeps order: louder in, louder out.
    float last = 0;
    for (float x = 0; x < 8; x += 0.01f) {
        const float y = softClip(x);
        EXPECT_GE(y, last);
        EXPECT_LT(y, 1.0f);
        EXPECT_NEAR(y, last, 0.0101f);
        last = y;
    }
}

TEST_F(MixerTest, AFullVoicePoolDropsTheOldestOneShot) {
    source.playOneShot(constantClip(0.01f, 2000));  // the oldest, and the longest
    for (int i = 1; i < Mixer::kOneShotVoices; ++i) source.playOneShot(constantClip(0.01f, 1000));
    render(10);
    source.playOneShot(constantClip(0.01f, 1000));
    EXPECT_EQ(mixer.activeOneShots(), Mixer::kOneShotVoices);
    render(1100);  // every 1000-frame voice has ended; only the 2000-frame one could remain
    EXPECT_EQ(mixer.activeOneShots(), 0);
}

TEST_F(MixerTest, PitchTweenCrossesIntoReverseAndBack) {
    world.tweens().init();
    pitchTo(source, -1, 1).onComplete([this] { pitchTo(source, 1, 1); });
    float lowest = 1;
    for (int i = 0; i < 90; ++i) {
        world.frame(1.0 / 60);
        lowest = std::min(lowest, source.pitch);
    }
    EXPECT_NEAR(lowest, -1, 1e-5f);
    EXPECT_GT(source.pitch, -1);
    EXPECT_EQ(world.tweens().killTarget(&source), 1);  // the way back is running, keyed on the source
}

TEST_F(MixerTest, CompactClipsPlayLikeTheirFloatSamplesWithinOneStep) {
    // The ramp, clamped and rounded to 16 bits, resampled at a few pitches both ways and looped.
    constexpr int n = 100;
    const AudioClipRef exact = rampClip(n);
    const AudioClipRef compact = makeCompactAudioClip("ramp16", 48000, exact->floats());
    ASSERT_TRUE(compact->compact());
    ASSERT_EQ(compact->frameCount(), n);
    EXPECT_NEAR(compact->sample(n - 1), 0.5f, AudioClip::kShortScale);
    EXPECT_EQ(makeCompactAudioClip("loud", 48000, {2.0f, -2.0f})->toFloats(), (std::vector<float>{1.0f, -1.0f}));
    source.loop = true;
    for (const float pitch : {1.0f, 0.37f, -1.5f}) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        source.pitch = pitch;
        source.clip = exact;
        source.play();
        const std::vector<float> want = render(250);
        source.clip = compact;
        source.play();
        const std::vector<float> got = render(250);
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_NEAR(got[k], want[k], AudioClip::kShortScale) << k;
    }
}

// Before a page's sound starts the mixer only moves the play positions on: exactly as far as
// mixing would (whole clip frames at a time too), a looping source round its seam and a one-shot
// off its end, and without making the samples of a clip synthesised on demand.
TEST_F(MixerTest, AdvancingMovesLikeMixingWithoutReadingSamples) {
    for (const float pitch : {0.7f, 1.0f, -2.0f}) {
        SCOPED_TRACE(pitch);
        bool synthesised = false;
        AudioClipRef onDemand = makeCompactAudioClipOnDemand("later", 48000, 100, [&synthesised] {
            synthesised = true;
            return std::vector<float>(100, 0.25f);
        });
        World quietWorld, mixedWorld;
        AudioSource& quiet = quietWorld.createObject("speaker").addComponent<AudioSource>();
        AudioSource& mixed = mixedWorld.createObject("speaker").addComponent<AudioSource>();
        for (AudioSource* s : {&quiet, &mixed}) {
            s->clip = s == &quiet ? onDemand : rampClip(100);
            s->loop = true;
            s->pitch = pitch;
            s->play();
            s->playOneShot(rampClip(60));
        }
        std::vector<float> stereo(2 * 130);
        for (const int frames : {130, 75}) {  // the second starts where the first ran past the seam
            quietWorld.audio().advance(frames);
            mixedWorld.audio().render(stereo.data(), frames);
            EXPECT_EQ(quiet.time(), mixed.time());
        }
        EXPECT_FALSE(synthesised);
        EXPECT_EQ(quietWorld.audio().activeOneShots(), 0);
        EXPECT_EQ(mixedWorld.audio().activeOneShots(), 0);
        quietWorld.audio().render(stereo.data(), 1);
        EXPECT_GT(stereo.front(), 0.0f);  // mixing then reads the samples
        EXPECT_TRUE(synthesised);
    }
}
