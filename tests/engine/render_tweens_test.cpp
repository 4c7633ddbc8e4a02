// Tween builders of the render state: what each writes, the keys they are killed by, and owners.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

void expectNear(Color a, Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-4);
    EXPECT_NEAR(a.g, b.g, 1e-4);
    EXPECT_NEAR(a.b, b.b, 1e-4);
    EXPECT_NEAR(a.a, b.a, 1e-4);
}

}  // namespace

TEST(RenderTweens, FadeTouchesOnlyAlphaAndBlinksUntilKilled) {
    World world;
    auto& r = world.createObject("body").addComponent<SpriteRenderer>();
    r.color = {0.2f, 0.4f, 0.6f, 1};
    fadeAlpha(r, 0.3f, 0.1f).setLoops(-1, LoopMode::Yoyo);
    r.color.r = 0.9f;  // someone else owns the other channels meanwhile

    frames(world, 7);  // a new tween starts at the first update and advances from the next
    expectNear(r.color, {0.9f, 0.4f, 0.6f, 0.3f});
    frames(world, 6);
    EXPECT_NEAR(r.color.a, 1, 1e-4);
    frames(world, 3);
    EXPECT_LT(r.color.a, 1);

    colorTo(r, Color::white(), 1);
    EXPECT_EQ(world.tweens().killTarget(&r), 2);  // fade and colour share the renderer's key
    const float stopped = r.color.a;
    frames(world, 10);
    EXPECT_FLOAT_EQ(r.color.a, stopped);
}

TEST(RenderTweens, CameraAndMaterialTargets) {
    World world;
    GameObject& camObject = world.createObject("Main Camera");
    auto& cam = camObject.addComponent<Camera>();
    auto& r = world.createObject("backdrop").addComponent<SpriteRenderer>();
    Material& m = r.material();
    m.setColor("_Color", {0, 0, 0, 1});

    backgroundColorTo(cam, {1, 0.5f, 0, 1}, 0.5f);
    orthoSizeTo(cam, 3, 0.5f);
    materialColorTo(m, "_Color", {0, 1, 0, 0.5f}, 0.5f);
    materialFloatTo(m, "_UVXOffset", 0.25f, 0.5f);  // missing: added, tweened from 0
    EXPECT_EQ(world.tweens().countTarget(&cam), 2);
    EXPECT_EQ(world.tweens().countTarget(&m), 2);

    frames(world, 15);  // half way: under the default ease, past the midpoint
    const float uv = m.getFloat("_UVXOffset");
    EXPECT_GT(uv, 0.125f);
    EXPECT_LT(uv, 0.25f);
    frames(world, 20);
    expectNear(cam.backgroundColor, {1, 0.5f, 0, 1});
    EXPECT_NEAR(cam.orthographicSize, 3, 1e-4);
    expectNear(m.getColor("_Color"), {0, 1, 0, 0.5f});
    EXPECT_NEAR(m.getFloat("_UVXOffset"), 0.25f, 1e-5);
    EXPECT_EQ(m.properties().size(), 2u);
}

TEST(RenderTweens, EndWithTheOwnerAndNeedAManager) {
    World world;
    GameObject& o = world.createObject("scenery");
    auto& r = o.addComponent<SpriteRenderer>();
    materialFloatTo(r.material(), "_Angle", 360, 5);
    fadeAlpha(r, 0, 5);
    frames(world, 2);
    world.destroy(o);  // the renderer and its material are gone; their tweens must not write
    frames(world, 10);
    EXPECT_EQ(world.tweens().activeCount(), 0);

    Material loose;  // owned by no renderer: nothing to reach the tweens through
    EXPECT_FALSE(materialFloatTo(loose, "_Offset", 1, 0.1f).isActive());
    materialFloatTo(world.tweens(), loose, "_Offset", 1, 0.1f);
    frames(world, 10);
    EXPECT_NEAR(loose.getFloat("_Offset"), 1, 1e-5);
}
