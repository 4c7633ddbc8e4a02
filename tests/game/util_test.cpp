// The progress store: defaults, the level buttons, the sound switch and the exact stored keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/storage/MemoryStore.h"
#include "game/Util.h"
#include "services/RunContext.h"

namespace {

// Each test gets a fresh fixture and so an empty store; the tests can look at the raw keys beside
// what Util returns.
class UtilTest : public ::testing::Test {
protected:
    void SetUp() override { run->store = &store; }
    RunScope run;
    engine::MemoryStore store;
};

TEST_F(UtilTest, FreshInstall) {
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 1);
    EXPECT_TRUE(Util::SoundIsOn());
    EXPECT_EQ(Util::GetCountGameOver(), 0);
    EXPECT_EQ(store.getInt("NUMOFLEVELPLAYED", 0), 0);
    EXPECT_FALSE(Util::ActivateButtonLast());
    EXPECT_FALSE(Util::ActivateButtonNext());
    EXPECT_EQ(store.saveCount(), 0);  // reading wrote nothing
    // The default of 1 is only returned, not written back as a side effect of asking.
    EXPECT_FALSE(store.hasKey("LEVEL_PLAYED"));
}

TEST_F(UtilTest, LevelButtons) {
    // Previous needs a last level above 1, and next needs one below the highest unlocked. So 5 of
    // 5 can only go back, 1 of 5 only forward, and 1 of 1 neither way.
    const struct {
        int last, highest;
        bool previous, next;
    } cases[] = {
        {3, 5, true, true}, {5, 5, true, false}, {1, 5, false, true}, {1, 1, false, false}, {999, 999, true, false},
    };
    for (const auto& c : cases) {
        Util::SetLastLevelPlayed(c.last);
        Util::SetMaxLevelUnlock(c.highest);
        EXPECT_EQ(Util::ActivateButtonLast(), c.previous) << c.last << "/" << c.highest;
        EXPECT_EQ(Util::ActivateButtonNext(), c.next) << c.last << "/" << c.highest;
    }
}

TEST_F(UtilTest, SoundIsOnOnlyForOne) {
    Util::SetSoundOff();
    EXPECT_FALSE(Util::SoundIsOn());
    Util::SetSoundOn();
    EXPECT_TRUE(Util::SoundIsOn());
    // The setters write only 0 or 1, so a 2 has to be put in through the store itself.
    store.setInt("SOUND_ON", 2);
    EXPECT_FALSE(Util::SoundIsOn());
}

TEST_F(UtilTest, SettersWriteTheExactKeysAndSaveAtOnce) {
    const struct {
        std::function<void()> set;
        const char* key;
        int stored;
    } cases[] = {
        {[] { Util::SetCountGameOver(4); }, "COUNTGAMEOVER", 4},
        {[] { Util::SetMaxLevelUnlock(57); }, "LEVEL", 57},
        {[] { Util::SetLastLevelPlayed(23); }, "LEVEL_PLAYED", 23},
        {[] { Util::SetSoundOff(); }, "SOUND_ON", 0},
        {[] { Util::SetSoundOn(); }, "SOUND_ON", 1},
        {[] { Util::SetNumberOfLevelPLayed(-1); }, "NUMOFLEVELPLAYED", -1},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, because every setter must add exactly one save.
        int saves = store.saveCount();
        c.set();
        // The fallback 12345 is none of the expected values, so a setter that wrote to another key
        // cannot pass.
        EXPECT_EQ(store.getInt(c.key, 12345), c.stored) << c.key;
        EXPECT_EQ(store.saveCount(), saves + 1) << c.key;
    }
    // Reading back through the getters sees the same keys.
    EXPECT_EQ(Util::GetCountGameOver(), 4);
    // LEVEL and LEVEL_PLAYED hold different numbers, 57 and 23, so getters with their keys swapped
    // would show up here.
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 57);
    EXPECT_EQ(Util::GetLastLevelPlayed(), 23);
    EXPECT_EQ(Util::Store().getInt(Util::NUMOFLEVELPLAYED, 0), -1);
    // Compares addresses: Util must use the very store given to the run, not a copy.
    EXPECT_EQ(&Util::Store(), &store);
}

// No fixture here, so the run's store is left unset and Util has to supply one that keeps values
// between calls.
TEST(UtilWithNoStoreGiven, KeepsProgressInMemoryForTheRun) {
    RunScope run;
    Util::SetLastLevelPlayed(7);
    EXPECT_EQ(Util::GetLastLevelPlayed(), 7);
    // Deleting through the constant brings back the default of 1, which shows that the getter
    // reads this same key.
    Util::Store().deleteKey(Util::LAST_LEVEL_PLAYED);
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1);
}

}  // namespace
