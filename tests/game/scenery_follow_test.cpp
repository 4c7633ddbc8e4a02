// Scenery that follows something: the image painted in the camera's colour, the rotation copier,
// the look-at that turns by the angular position around the origin, and the saved position.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "scenery/AnimCameraColor.h"
#include "scenery/DoRotationCenter.h"
#include "scenery/DotPhareLookAt.h"
#include "scenery/SavePosition.h"
#include "scenery/UpdateColorEqualCamColor.h"
#include "services/Constant.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

Camera& mainCamera(World& world) {
    GameObject& o = world.createObject("Main Camera");
    o.setTag("MainCamera");
    return o.addComponent<Camera>();
}

}  // namespace

// The routine runs before the tweens in a frame, so the image shows the colour the camera had at
// the end of the previous frame; after re-enabling it catches up inside the enable hook.
TEST(UpdateColorEqualCamColor, FollowsTheDriftingCameraOneFrameBehind) {
    World world;
    world.createObject("Constant").addComponent<Constant>().backgroundColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    Camera& cam = mainCamera(world);
    world.createObject("sky").addComponent<AnimCameraColor>();
    GameObject& panel = world.createObject("panel");
    auto& image = panel.addComponent<Image>();
    image.color = {0, 1, 0, 1};
    panel.addComponent<UpdateColorEqualCamColor>();
    EXPECT_EQ(image.color, Color(0, 1, 0, 1));  // the first pass, in the enable hook, has no camera yet

    frames(world, 2);
    for (int i = 0; i < 120; ++i) {
        const Color before = cam.backgroundColor;
        world.frame(kFrame);
        ASSERT_EQ(image.color, before) << "frame " << i;
    }
    EXPECT_NE(image.color, cam.backgroundColor);  // the camera is mid-tween: it really drifts

    panel.setActive(false);
    frames(world, 30);
    const Color stale = image.color;
    panel.setActive(true);
    EXPECT_NE(stale, cam.backgroundColor);
    EXPECT_EQ(image.color, cam.backgroundColor);
}

// One copying routine while enabled, however often the component is switched; none while
// disabled. Without an Image it keeps running and paints nothing.
TEST(UpdateColorEqualCamColor, OneRoutineWhileEnabledEvenWithoutAnImage) {
    World world;
    mainCamera(world).backgroundColor = {1, 0, 0, 1};
    auto& copier = world.createObject("panel").addComponent<UpdateColorEqualCamColor>();
    frames(world, 10);
    EXPECT_TRUE(copier.cam);
    EXPECT_FALSE(copier.image);
    for (int i = 0; i < 3; ++i) {
        copier.setEnabled(false);
        EXPECT_EQ(world.routineCount(), 0);
        copier.setEnabled(true);
        frames(world, 2);
        EXPECT_EQ(world.routineCount(), 1);
    }
}

TEST(DoRotationCenter, CopiesTheWorldRotationEveryFrame) {
    World world;
    GameObject& parent = world.createObject("pivot");
    parent.transform().setRotation(30);
    GameObject& centre = world.createObject("centre", &parent.transform());
    centre.transform().setLocalRotation(15);
    GameObject& parentOfCopy = world.createObject("holder");
    parentOfCopy.transform().setRotation(-70);
    auto& copy = world.createObject("copy", &parentOfCopy.transform()).addComponent<DoRotationCenter>();
    copy.t = &centre.transform();
    frames(world, 1);
    EXPECT_NEAR(copy.transform().rotation(), 45, 1e-4);
    centre.transform().setLocalRotation(100);
    frames(world, 1);
    EXPECT_NEAR(copy.transform().rotation(), 130, 1e-4);
}

// Rotation 90 - d, d the signed shortest turn from the object's direction to the Circle's.
TEST(DotPhareLookAt, TurnsByTheAngularPositionAroundTheOrigin) {
    struct Case {
        Vec3 circle, object;
        float z;  // Euler angle as reported, in [0, 360)
    } cases[] = {
        {{0, 0, 0}, {0, 5, 0}, 180},     // Circle at the origin: up axis points at the origin
        {{0, 0, 0}, {5, 0, 0}, 90},
        {{0, 0, 0}, {-3, -3, 0}, 315},
        {{0, 4, 0}, {0, 5, 0}, 90},      // same direction: d = 0
        {{-5, 0, 0}, {0, 5, 0}, 0},      // d = 90
        {{0, -5, 0}, {0, 5, 0}, 270},    // opposite: d = 180
        {{-1, -1, 0}, {-1, 1, 0}, 0},    // across the negative x axis: 135 to -135 is d = 90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "object (" << c.object.x << ", " << c.object.y << ")");
        World world;
        world.createObject("Circle").transform().setPosition(c.circle);
        GameObject& dot = world.createObject("dot");
        dot.transform().setPosition(c.object);
        dot.addComponent<DotPhareLookAt>();
        EXPECT_NEAR(dot.transform().eulerAngles().z, c.z, 1e-3);  // the first pass runs in the enable hook
    }
}

TEST(DotPhareLookAt, FollowsEveryFrameAndFindsTheCircleOnEveryEnable) {
    World world;
    world.createObject("Circle");
    GameObject& dot = world.createObject("dot");
    dot.transform().setPosition({0, 5, 0});
    auto& look = dot.addComponent<DotPhareLookAt>();
    dot.transform().setPosition({5, 0, 0});
    frames(world, 1);
    EXPECT_NEAR(dot.transform().eulerAngles().z, 90, 1e-3);

    // Disabled: no more turns. The next enable looks "Circle" up again.
    look.setEnabled(false);
    dot.transform().setPosition({0, 5, 0});
    frames(world, 3);
    EXPECT_NEAR(dot.transform().eulerAngles().z, 90, 1e-3);
    GameObject& oldCircle = *world.find("Circle");
    oldCircle.setName("old");
    world.createObject("Circle").transform().setPosition({0, -5, 0});
    look.setEnabled(true);
    EXPECT_NEAR(dot.transform().eulerAngles().z, 270, 1e-3);

    // No active "Circle" at the enable: the rotation is left alone.
    look.setEnabled(false);
    world.find("Circle")->setActive(false);
    dot.transform().setRotation(12);
    look.setEnabled(true);
    frames(world, 3);
    EXPECT_FALSE(look.circle);
    EXPECT_NEAR(dot.transform().eulerAngles().z, 12, 1e-3);
}

TEST(SavePosition, ReturnsToTheRememberedPlaceOnEveryEnable) {
    World world;
    GameObject& parent = world.createObject("layer");
    parent.transform().setPosition({4, 4, 0});
    GameObject& star = world.createObject("star", &parent.transform());
    star.transform().setLocalPosition({1, 2, 0});
    auto& save = star.addComponent<SavePosition>();
    frames(world, 1);
    EXPECT_EQ(save.pos, Vec3(1, 2, 0));

    for (Vec3 moved : {Vec3{7, -3, 0}, Vec3{0, 0, 0}}) {
        star.setActive(false);
        star.transform().setLocalPosition(moved);
        star.setActive(true);
        EXPECT_EQ(star.transform().localPosition(), Vec3(1, 2, 0));
    }
}

// A zero pos means "nothing remembered": at (0, 0, 0) the first calls remember nothing, and the
// first enable away from the origin is what gets remembered.
TEST(SavePosition, AtTheOriginNothingIsRememberedYet) {
    World world;
    GameObject& star = world.createObject("star");
    auto& save = star.addComponent<SavePosition>();
    frames(world, 1);
    star.setActive(false);
    star.transform().setLocalPosition({3, 1, 0});
    star.setActive(true);
    EXPECT_EQ(star.transform().localPosition(), Vec3(3, 1, 0));  // nothing restored
    EXPECT_EQ(save.pos, Vec3(3, 1, 0));

    star.setActive(false);
    star.transform().setLocalPosition({5, 5, 0});
    star.setActive(true);
    EXPECT_EQ(star.transform().localPosition(), Vec3(3, 1, 0));
}

TEST(SavePosition, APositionSetInTheSceneIsTakenAtCreation) {
    World world;
    world.beginBuild();
    GameObject& star = world.createObject("star");
    star.transform().setLocalPosition({1, 1, 0});
    star.addComponent<SavePosition>().pos = {-2, 6, 0};
    world.endBuild();
    EXPECT_EQ(star.transform().localPosition(), Vec3(-2, 6, 0));
}
