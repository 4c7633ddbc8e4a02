// The sound effects and the sound switch; the theme constants.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/storage/MemoryStore.h"
#include "game/Util.h"
#include "services/Constant.h"
#include "services/RunContext.h"
#include "services/SoundManager.h"

namespace {

// Gives a clip of 4800 equal samples under the given name. The tests count sounds that were
// started, so the content does not matter.
engine::AudioClipRef clip(const char* name) { return engine::makeAudioClip(name, 48000, std::vector<float>(4800, 0.1f)); }

class ServicesTest : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so the address is valid here. Util reads this store
    // from now on, which lets a test set a key directly and see the game code react.
    void SetUp() override { run->store = &store; }

    SoundManager& makeSoundManager() {
        world.beginBuild();  // the clips are set before the creation hook, as in a scene
        auto& object = world.createObject("sound");
        auto& source = object.addComponent<engine::AudioSource>();
        auto& sound = object.addComponent<SoundManager>();
        sound.soundBeep = clip("beep");
        sound.soundFail = clip("fail");
        sound.soundSuccess = clip("success");
        // A second source made later (the music's) is not the one found.
        world.createObject("music").addComponent<engine::AudioSource>();
        world.endBuild();
        // The manager must hold the source on its own object, made first, although a second source
        // exists by the time the hook runs.
        EXPECT_EQ(sound.a.get(), &source);
        return sound;
    }
    int playing() { return world.audio().activeOneShots(); }

    RunScope run;
    engine::MemoryStore store;
    engine::World world;
};

}  // namespace

TEST_F(ServicesTest, SoundSwitch) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool heard;
    };
    // A missing key counts as on and so does 1; any other stored value, such as 2, is silent.
    const Case cases[] = {{"absent", std::nullopt, true}, {"on", 1, true}, {"off", 0, false}, {"other", 2, false}};
    SoundManager& sound = makeSoundManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all the cases, so the value of the one before has to go first.
        store.deleteKey("SOUND_ON");
        if (c.stored) store.setInt("SOUND_ON", *c.stored);
        // Sounds from earlier cases may still be counted, so each case is judged by the
        // difference: three more when heard, none when not.
        const int before = playing();
        EXPECT_EQ(sound.canPlay(), c.heard);
        sound.PlaySoundBeep();
        sound.PlaySoundFail();
        sound.PlaySoundSuccess();
        EXPECT_EQ(playing() - before, c.heard ? 3 : 0);
    }
}

TEST_F(ServicesTest, BeepsOverlapAndTheSwitchActsAtOnce) {
    SoundManager& sound = makeSoundManager();
    sound.PlaySoundBeep();
    sound.PlaySoundBeep();
    EXPECT_EQ(playing(), 2);  // the second does not cut off the first
    Util::SetSoundOff();
    sound.PlaySoundFail();
    // The count stays at 2: the refused sound adds nothing, and the two beeps already playing are
    // not stopped by the switch.
    EXPECT_EQ(playing(), 2);
    Util::SetSoundOn();
    sound.PlaySoundSuccess();
    EXPECT_EQ(playing(), 3);
}

TEST_F(ServicesTest, RandomBrightColor) {
    Constant& constant = world.createObject("constants").addComponent<Constant>();
    // White is the answer while the test has given no colours.
    EXPECT_EQ(constant.RandomBrightColor(), engine::Color::white());

    const engine::Color seeThrough{0.9f, 0.2f, 0.4f, 0.5f};
    constant.backgroundColors = {seeThrough};
    // With a single entry each draw must return it, its alpha of 0.5 included.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(constant.RandomBrightColor(), seeThrough);

    // Every entry is reachable, and nothing else comes out.
    constant.backgroundColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    bool seen[3] = {};
    // If the draws are even, the chance that 200 of them miss one of three colours is below one in
    // 10^30, so the test does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        const engine::Color c = constant.RandomBrightColor();
        bool known = false;
        for (int k = 0; k < 3; ++k)
            if (c == constant.backgroundColors[static_cast<std::size_t>(k)]) seen[k] = known = true;
        ASSERT_TRUE(known);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(ServicesTest, ShareMessage) {
    Constant& constant = world.createObject("constants").addComponent<Constant>();
    // Nothing is stored yet, so the level is the default of 1.
    EXPECT_EQ(constant.GetShareMessage(), "I'm on level 1! #Rimwhirl by #tamberlo \n ");
    Util::SetMaxLevelUnlock(1234);
    EXPECT_EQ(constant.GetShareMessage(), "I'm on level 1234! #Rimwhirl by #tamberlo \n ");
    // The call also leaves the built message in the field; 1234 is written without a thousands
    // separator.
    EXPECT_EQ(constant.shareMessage, "I'm on level 1234! #Rimwhirl by #tamberlo \n ");
}
