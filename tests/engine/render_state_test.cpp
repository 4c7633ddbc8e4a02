// Render state: animator states and their end event, per-renderer material instances, and the
// camera's screen mapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Checks how an animator writes sprites over simulated time, how a renderer comes by a material of
// its own, and how a camera maps pixels to world points. Each test builds its own World, so
// nothing carries over from one to the next. The animator tests step that world by whole frames
// and compare the target renderer's sprite with the expected list element. The material and camera
// tests read results straight after the call, with no frame run.
constexpr double kFrame = 1.0 / 60.0;

// Advances simulated time by n/60 s, whatever the real time taken, so 6 calls make up one 0.1 s
// sprite.
void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

std::vector<SpritePtr> sprites(int n) {
    std::vector<SpritePtr> out;
    for (int i = 0; i < n; ++i) out.push_back(Sprite::create("frame" + std::to_string(i), 2, 2));
    return out;
}

}  // namespace

// The state lasts 3 x 0.1 s = 18 frames. The steps of 6, 11 and 1 land on a sprite change, just
// before the end and on the end.
TEST(Animator, NonLoopingStateEndsOnce) {
    World world;
    GameObject& o = world.createObject("slash");
    auto& renderer = o.addComponent<SpriteRenderer>();
    auto& animator = o.addComponent<Animator>();
    const auto frameSprites = sprites(3);
    animator.addState("Slash", {frameSprites, 0.1f, false});  // the entry state: starts at once
    std::vector<std::string> ended;
    animator.onStateEnd([&](const std::string& s) { ended.push_back(s); });
    EXPECT_EQ(animator.currentState(), "Slash");
    EXPECT_EQ(renderer.sprite, frameSprites[0]);

    frames(world, 6);
    EXPECT_EQ(renderer.sprite, frameSprites[1]);
    frames(world, 11);  // 17 frames: one short of 0.3 s
    EXPECT_EQ(renderer.sprite, frameSprites[2]);
    EXPECT_TRUE(ended.empty());
    frames(world, 1);
    EXPECT_EQ(ended, std::vector<std::string>{"Slash"});
    frames(world, 60);  // holds its last frame, no second event
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(renderer.sprite, frameSprites[2]);

    // The finished state has to restart even though it is still the current one. The first sprite
    // is back before a frame runs.
    animator.play("Slash");  // playing again restarts it, and it ends again
    EXPECT_EQ(renderer.sprite, frameSprites[0]);
    frames(world, 18);
    EXPECT_EQ(ended.size(), 2u);

    // A callback that replaces itself keeps its replacement for the next end.
    animator.onStateEnd([&](const std::string&) {
        // The push comes before the replacement is set, because setting it may end the life of the
        // lambda that is running.
        ended.push_back("replacing");
        animator.onStateEnd([&](const std::string&) { ended.push_back("replacement"); });
    });
    // Each pass plays the full 18 frames. The first end calls the outer callback, the second only
    // the one it installed, which shows that a new callback takes the old one's place.
    for (int i = 0; i < 2; ++i) {
        animator.play("Slash");
        frames(world, 18);
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"Slash", "Slash", "replacing", "replacement"}));
}

TEST(Animator, LoopingStatesWrapAndPlaySwitches) {
    World world;
    GameObject& body = world.createObject("body");
    GameObject& legs = world.createObject("legs", &body.transform());
    auto& legsRenderer = legs.addComponent<SpriteRenderer>();
    auto& animator = body.addComponent<Animator>();
    // The animator sits on the body, which has no renderer, so its sprites go to the child's.
    animator.setTarget(&legsRenderer);
    const auto walk = sprites(2), idle = sprites(1);
    animator.addState("GuyAnimLegs", {walk, 0.1f, true});
    animator.addState("Idle", {idle, 0.1f, false});
    int ends = 0;
    animator.onStateEnd([&](const std::string&) { ++ends; });

    // 1.05 s lies in the middle of a 0.1 s sprite, so rounding in the summed time cannot tip the
    // index. Index 10 modulo 2 sprites gives 0.
    frames(world, 63);  // 1.05 s: frame 10, wrapped to the first of the two
    EXPECT_EQ(legsRenderer.sprite, walk[0]);
    EXPECT_EQ(ends, 0);

    animator.play("Idle");
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_FLOAT_EQ(animator.stateTime(), 0);
    EXPECT_EQ(legsRenderer.sprite, idle[0]);

    // An unknown name leaves the current state playing and is reported in the log.
    animator.play("NoSuchState");
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_TRUE(world.log().contains("NoSuchState"));
}

TEST(Animator, EndEventCanDestroyATemplateCopy) {
    // A template copy may remove itself: its animation's end event destroys the object.
    World world;
    // Declared outside the template, which captures it by reference and reads it again for the
    // second copy.
    const auto frameSprites = sprites(4);
    const Template slash = [&](World& w) -> GameObject& {
        GameObject& o = w.createObject("SlashAnim");
        o.addComponent<SpriteRenderer>();
        auto& animator = o.addComponent<Animator>();
        animator.addState("Slash", {frameSprites, 1.0f / 30, false});
        // Here o is itself a reference, so the capture refers to the GameObject and stays good
        // after the template returns.
        animator.onStateEnd([&o](const std::string&) { o.world().destroy(o); });
        return o;
    };
    const Ref<GameObject> first = world.instantiate(slash);
    frames(world, 4);
    // Started 4 frames after the first copy. Both last 4/30 s = 8 frames, so the ends fall at
    // frames 8 and 12, and one copy's end must leave the other alone.
    const Ref<GameObject> second = world.instantiate(slash);
    frames(world, 4);  // the first has played its 8 frames
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    frames(world, 4);
    EXPECT_FALSE(second);
}

TEST(Material, EachRendererGetsItsOwnInstanceOnFirstAccess) {
    World world;
    auto shared = std::make_shared<Material>("gradient");
    shared->setColor("_Color", {1, 0, 0, 1});
    auto& a = world.createObject("a").addComponent<SpriteRenderer>();
    auto& b = world.createObject("b").addComponent<SpriteRenderer>();
    a.sharedMaterial = b.sharedMaterial = shared;

    // Asking what to draw with makes no instance; the shared material is used until material() is
    // called.
    EXPECT_FALSE(a.hasMaterialInstance());
    EXPECT_EQ(a.drawMaterial(), shared.get());
    Material& mine = a.material();
    EXPECT_EQ(&a.material(), &mine);  // made once
    EXPECT_EQ(a.drawMaterial(), &mine);
    EXPECT_EQ(mine.getColor("_Color"), Color(1, 0, 0, 1));  // starts as a copy of the shared one

    mine.setColor("_Color", {0, 1, 0, 1});
    mine.setFloat("_Angle", 45);
    EXPECT_EQ(shared->getColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_FALSE(shared->hasProperty("_Angle"));
    // This instance is made only now, after the other one turned green. It is still red because it
    // copies the shared material, which that write did not reach.
    EXPECT_EQ(b.material().getColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_NE(&b.material(), &mine);

    auto& plain = world.createObject("plain").addComponent<SpriteRenderer>();
    EXPECT_TRUE(plain.material().properties().empty());  // no shared material: an empty instance
}

TEST(Material, Properties) {
    Material m;
    m.setFloat("_Offset", 0.5f);
    m.setColor("_Color2", {0, 0, 1, 0.5f});
    m.setFloat("_Offset", -1);  // overwrites in place
    EXPECT_EQ(m.properties().size(), 2u);
    EXPECT_FLOAT_EQ(m.getFloat("_Offset"), -1);
    EXPECT_EQ(m.getColor("_Color2"), Color(0, 0, 1, 0.5f));
    EXPECT_FALSE(m.hasProperty("_UVXOffset"));
    // A missing property reads as the fallback passed in, here 7.
    EXPECT_FLOAT_EQ(m.getFloat("_UVXOffset", 7), 7);
    EXPECT_EQ(m.getColor("_Offset", Color::white()), Color::white());  // wrong kind reads as the fallback
}

TEST(Camera, ScreenMapping) {
    World world;
    GameObject& o = world.createObject("Main Camera");
    auto& cam = o.addComponent<Camera>();
    o.transform().setLocalPosition({2, 1, -10});
    // Half the view's height in world units. Half the width follows from the aspect: 5 x 800 / 600
    // = 6.667.
    cam.orthographicSize = 5;
    const int w = 800, h = 600;  // half extents 6.667 x 5

    // Pixel (0, 0) is the bottom left corner and y grows upwards, giving (2 - 6.667, 1 - 5) =
    // (-4.667, -4).
    const Vec3 bottomLeft = cam.screenToWorld({0, 0, 0}, w, h);
    EXPECT_NEAR(bottomLeft.x, 2 - 5.0f * 4 / 3, 1e-4);
    EXPECT_NEAR(bottomLeft.y, 1 - 5, 1e-4);
    EXPECT_NEAR(bottomLeft.z, -10, 1e-4);
    // The screen z counts as distance from the camera: -10 + 10 = 0.
    const Vec3 top = cam.screenToWorld({400, 600, 10}, w, h);
    EXPECT_NEAR(top.x, 2, 1e-4);
    EXPECT_NEAR(top.y, 6, 1e-4);
    EXPECT_NEAR(top.z, 0, 1e-4);

    // With a rotation, the two mappings must undo each other in turn as well as in offset and
    // scale.
    o.transform().setLocalRotation(30);
    const Vec2 back = cam.worldToScreen(cam.screenToWorld({123, 456, 0}, w, h), w, h);
    // The tolerance is in pixels here. One pixel is 10 / 600 = 0.0167 units, so float error in
    // world space grows sixtyfold on the way back.
    EXPECT_NEAR(back.x, 123, 1e-2);
    EXPECT_NEAR(back.y, 456, 1e-2);
}
