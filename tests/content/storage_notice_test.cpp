// The game screen's line about unsaved progress, over a real progress file whose writes a trigger
// refuses for a while: shown exactly while the store holds progress it could not write.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"
#include "tests/support/storage_files.h"
#include "ui/UnsavedNotice.h"

namespace {

// Runs the game scene over a real SQLite store and follows one setting through a refused write,
// the notice it raises and the flush that lands it. The fixture opens the store before the test
// body opens the scene, and lends the scene a plain pointer to it.
class UnsavedNoticeTest : public gametest::GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        std::string error;
        progress = engine::SqliteStore::open(dir.path, log, error);
        ASSERT_NE(progress, nullptr) << error;
        run->store = progress.get();
    }
    engine::Text& notice() {
        engine::GameObject* object = world.find("UnsavedNotice");
        EXPECT_NE(object, nullptr);
        return *object->getComponent<engine::Text>();
    }
    // Members die in reverse order: the store goes before the log and directory it was opened
    // with.
    storagetest::TempDir dir;
    engine::Log log;
    std::unique_ptr<engine::SqliteStore> progress;
};

TEST_F(UnsavedNoticeTest, ShowsWhileWritesFail) {
    Open();
    Frames(10);
    EXPECT_EQ(notice().text, "Progress is not being saved");
    EXPECT_FALSE(notice().enabled());

    const auto file = dir.path / engine::SqliteStore::kFileName;
    storagetest::execSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END");
    RunInFrame([] { Util::SetSoundOff(); });
    Frames(1);
    EXPECT_TRUE(notice().enabled());
    EXPECT_FALSE(Util::SoundIsOn());

    storagetest::execSql(file, "DROP TRIGGER refuse");
    // With the trigger gone, the flush writes the held value; reading the row back shows the
    // change was delayed, not lost.
    progress->flush();
    Frames(1);
    EXPECT_FALSE(notice().enabled());
    EXPECT_EQ(storagetest::queryText(file, "SELECT value FROM kv WHERE key = 'SOUND_ON'"), "0");
}

}  // namespace
