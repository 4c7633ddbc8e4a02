// The scene helper's cached look-ups: shared answers, reloads, late managers and PLAYER.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/GuyAnim.h"
#include "services/Constant.h"
#include "services/SceneHelper.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Adds nothing, so the tests see the inherited look-ups alone.
struct Reader : SceneHelper {};

Reader& makeReader(engine::World& world, const char* name) { return world.createObject(name).addComponent<Reader>(); }

}  // namespace

TEST(SceneHelper, TwoComponentsFindTheSameManager) {
    engine::World world;
    Constant& manager = world.createObject("constants").addComponent<Constant>();
    Reader& a = makeReader(world, "a");
    Reader& b = makeReader(world, "b");
    EXPECT_EQ(a.constant(), &manager);
    EXPECT_EQ(b.constant(), &manager);
}

TEST(SceneHelper, DestroyedManagerIsReplacedByTheNewOne) {
    engine::World world;
    Reader& reader = makeReader(world, "reader");
    auto& first = world.createObject("constants");
    first.addComponent<Constant>();
    // This read makes the helper remember the first manager, without which the later check would
    // say nothing about caching.
    ASSERT_EQ(reader.constant(), first.getComponent<Constant>());

    // Remembered: a second manager made later does not take over while the first lives.
    auto& spare = world.createObject("spare constants");
    Constant& second = spare.addComponent<Constant>();
    EXPECT_EQ(reader.constant(), first.getComponent<Constant>());

    world.destroy(first);
    // The destruction is given a frame to take effect before the next read, which must then drop
    // the remembered manager and search again.
    world.frame(kFrame);
    EXPECT_EQ(reader.constant(), &second);
}

// A failed look-up must not be remembered: the same reader that got null finds the manager as soon
// as one exists, with no frame between.
TEST(SceneHelper, ReadBeforeTheManagerExistsIsEmptyThenFindsIt) {
    engine::World world;
    Reader& reader = makeReader(world, "reader");
    EXPECT_EQ(reader.constant(), nullptr);
    EXPECT_EQ(reader.guyAnim(), nullptr);
    EXPECT_EQ(reader.PLAYER(), nullptr);
    Constant& manager = world.createObject("constants").addComponent<Constant>();
    EXPECT_EQ(reader.constant(), &manager);
}

TEST(SceneHelper, PlayerFollowsTheBodysParentAtOnce) {
    engine::World world;
    auto& rootA = world.createObject("runner A");
    auto& rootB = world.createObject("runner B");
    auto& body = world.createObject("body", &rootA.transform());
    body.addComponent<GuyAnim>();
    Reader& reader = makeReader(world, "reader");
    EXPECT_EQ(reader.PLAYER(), &rootA.transform());
    // No frame runs between the move and the next read, so the parent has to be taken from the
    // body on each call. Remembering rootA's transform would fail here.
    body.transform().setParent(&rootB.transform());
    EXPECT_EQ(reader.PLAYER(), &rootB.transform());
}
