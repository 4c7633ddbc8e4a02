// The audio device: whatever the driver, a device or silence with one log line, written when the
// window reports it; a subsystem that found no device goes down on a thread of its own, and
// closing or opening again waits for that.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/backend/sdl/AudioDevice.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioDevice;

/// Picks SDL's audio driver for one test (SDL reads the variable when the subsystem starts); the
/// disk driver writes what it plays to a file in a folder of the test's own.
class AudioOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("rimwhirl-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        setenv("SDL_DISKAUDIOFILE", (folder_ / "out.raw").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

    std::filesystem::path folder_;
};

}  // namespace

TEST_F(AudioOpeningTest, TheDeviceGoneComesBackAsTheDefaultOneWithoutARestart) {
    useDriver("disk");
    engine::Log log;
    engine::Mixer mixer;
    AudioDevice device;
    ASSERT_TRUE(device.open(mixer.sampleRate(), log));
    const std::uint32_t first = device.id();
    device.deviceRemoved(first + 100, log);  // another device
    device.deviceAdded(log);                 // one more: ours is still open
    EXPECT_EQ(device.id(), first);
    EXPECT_EQ(log.lines().size(), 1u);

    device.deviceRemoved(first, log);
    ASSERT_TRUE(device.isOpen()) << "the default device again";
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[1].find("the device went away"), std::string::npos) << log.lines()[1];
    EXPECT_EQ(log.lines()[2].rfind("audio: disk, 48000 Hz", 0), 0u) << log.lines()[2];
    device.feed(mixer, 1.0 / 60);
    EXPECT_GT(device.queuedFrames(), 0);
}

TEST_F(AudioOpeningTest, TheOutcomeIsOneLogLineAndAFailedSubsystemGoesDown) {
    struct Case {
        const char* driver;
        bool opens;
        const char* line;  // the start of the one audio line
        bool warning;
    };
    const Case cases[] = {
        {"disk", true, "audio: disk, 48000 Hz, 512-frame buffers", false},
        {"dummy", false, "audio: no sound (the dummy audio driver)", false},
        {"no-such-driver", false, "audio: no sound (", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        useDriver(c.driver);
        engine::Log log;
        int warnings = 0;
        log.setSink(
            [&](engine::Log::Level level, std::string_view) { warnings += level == engine::Log::Level::Warning; });
        engine::Mixer mixer;
        AudioDevice device;
        EXPECT_EQ(device.open(mixer.sampleRate()), c.opens);
        EXPECT_EQ(device.isOpen(), c.opens);
        EXPECT_TRUE(log.lines().empty()) << "the line waits for report()";
        device.report(log);
        device.report(log);  // once only
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().front().rfind(c.line, 0), 0u) << log.lines().front();
        EXPECT_EQ(warnings, c.warning ? 1 : 0);

        device.feed(mixer, 1.0 / 60);
        if (c.opens) {
            EXPECT_GT(device.queuedFrames(), 0);
        }
        device.close();
        EXPECT_FALSE(device.isOpen());
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem is down once closed";
    }
}

TEST_F(AudioOpeningTest, OpeningAgainWaitsForTheShutdownOfTheFailedOne) {
    useDriver("dummy");
    AudioDevice device;
    EXPECT_FALSE(device.open(48000));  // its subsystem goes down on another thread
    useDriver("disk");
    engine::Log log;
    EXPECT_TRUE(device.open(48000, log));
    EXPECT_TRUE(log.contains("audio: disk"));
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}
