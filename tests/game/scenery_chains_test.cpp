// The scenery's endless tween chains: what each step draws (ends and durations), where the
// colours come from, which property the offset chain drives, and that every chain keeps exactly
// one tween alive as it renews itself.
//
// The worlds here hold nothing else that draws from the shared generator, so a frame in which the
// generator moved is a frame in which a step ran: the chain's tween completed there (its value is
// the end it was given) and the next one was drawn. Components with several chains are driven one
// chain at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "scenery/AnimCameraColor.h"
#include "scenery/AnimateMontain.h"
#include "scenery/ChangeMaterialColor.h"
#include "scenery/MoveRandom.h"
#include "scenery/RotationBackgroundRandom.h"
#include "services/Constant.h"

using namespace engine;

/// Runs one chain of a component on its own, without the first-frame hook that starts them all.
/// (A switch rather than a table of member pointers: GCC's bounds check misreads such a table.)
struct SceneryChainAccess {
    static void montain(AnimateMontain& m, int chain) {
        switch (chain) {
            case 0: return m.DOMovem1_1X();
            case 1: return m.DOMovem1_1Y();
            case 2: return m.DOMovem1_2X();
            case 3: return m.DOMovem1_2Y();
            case 4: return m.DOMovem2X();
            case 5: return m.DOMovem2Y();
            case 6: return m.DOMovem3X();
            case 7: return m.DOMovem3Y();
        }
        FAIL() << "no mountain chain " << chain;
    }
    static void material(ChangeMaterialColor& c, int chain) {
        switch (chain) {
            case 0: return c.AnimColor1();
            case 1: return c.AnimColor2();
            case 2: return c.AnimeOffset();
            case 3: return c.AnimeUVOffsetX();
            case 4: return c.AnimeUVOffsetY();
        }
        FAIL() << "no material chain " << chain;
    }
};

namespace {

constexpr double kFrame = 1.0 / 60.0;

const std::vector<Color> kPalette = {{1, 0.3f, 0.2f, 1}, {0.2f, 0.8f, 0.4f, 0.85f}, {0.3f, 0.4f, 1, 1}};

bool drew(Random before, Random now) { return before.next() != now.next() || before.next() != now.next(); }

/// Index of the palette entry with these red, green and blue (and alpha, if asked); -1 if none.
int paletteIndex(Color c, bool withAlpha) {
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        const Color& p = kPalette[i];
        if (p.r == c.r && p.g == c.g && p.b == c.b && (!withAlpha || p.a == c.a)) return static_cast<int>(i);
    }
    return -1;
}

Camera& mainCamera(World& world) {
    GameObject& o = world.createObject("Main Camera");
    o.setTag("MainCamera");
    return o.addComponent<Camera>();
}

void addPalette(World& world) { world.createObject("Constant").addComponent<Constant>().backgroundColors = kPalette; }

/// How a table row starts its chain and reads the value its steps aim at.
struct Chain {
    std::function<void()> start;
    std::function<float()> value;
};

struct Sample {
    double seconds;  // from the step that made the tween to the one its completion made
    float value;     // where the tween ended
};

/// Starts the chain, then samples `count` completed tweens.
std::vector<Sample> record(World& world, const Chain& chain, std::size_t count) {
    chain.start();
    double since = world.time().scaledTime();
    std::vector<Sample> out;
    for (int frame = 0; out.size() < count && frame < 200000; ++frame) {
        const Random before = world.random();
        world.frame(kFrame);
        if (!drew(before, world.random())) continue;
        const double now = world.time().scaledTime();
        out.push_back({now - since, chain.value()});
        since = now;
    }
    return out;
}

/// A chain started by the component's own first-frame hook.
Chain fromFirstFrame(World& world, std::function<float()> value) {
    return {[&world] { world.frame(kFrame); }, std::move(value)};
}

/// A chain started by calling its step between frames: its tween counts from the next frame, as
/// if that frame's hooks had made it.
Chain byHand(World& world, std::function<void()> step, std::function<float()> value) {
    return {[&world, step] {
                step();
                world.frame(kFrame);
            },
            std::move(value)};
}

// The layers hang under a parent that is off the origin, so local and world X differ by 10.
Chain montainChain(World& world, int chain, std::function<float(Transform&)> read) {
    GameObject& parent = world.createObject("layers");
    parent.transform().setPosition({10, 3, 0});
    auto& m = world.createObject("mountains").addComponent<AnimateMontain>();
    m.setEnabled(false);  // no first-frame hook: only the chain under test runs
    Transform* layers[4];
    for (Transform*& layer : layers) layer = &world.createObject("layer", &parent.transform()).transform();
    m.m1_1 = layers[0];
    m.m1_2 = layers[1];
    m.m2 = layers[2];
    m.m3 = layers[3];
    Transform& moved = *layers[chain / 2];
    return byHand(
        world, [&m, chain] { SceneryChainAccess::montain(m, chain); }, [&moved, read] { return read(moved); });
}

float localX(Transform& t) { return t.localPosition().x; }
float localY(Transform& t) { return t.localPosition().y; }
float worldX(Transform& t) { return t.position().x; }

Chain materialChain(World& world, int chain, bool isAngle, std::function<float(Material&)> read) {
    addPalette(world);
    GameObject& o = world.createObject("backdrop");
    auto& renderer = o.addComponent<SpriteRenderer>();
    auto& c = o.addComponent<ChangeMaterialColor>();
    c.setEnabled(false);
    c.isAngle = isAngle;
    c.r = &renderer;
    return byHand(world, [&c, chain] { SceneryChainAccess::material(c, chain); },
                  [&renderer, read] { return read(renderer.material()); });
}

std::function<float(Material&)> floatOf(const char* property) {
    return [property](Material& m) { return m.getFloat(property); };
}

/// The palette entry whose red, green and blue the colour property has.
std::function<float(Material&)> paletteEntryOf(const char* property) {
    return [property](Material& m) { return static_cast<float>(paletteIndex(m.getColor(property), false)); };
}

Chain moveRandomChain(World& world, std::function<float(Vec3)> read) {
    GameObject& parent = world.createObject("decorations");
    parent.transform().setPosition({10, 3, 0});
    GameObject& o = world.createObject("cloud", &parent.transform());
    o.transform().setLocalPosition({2, -4, 0});
    o.addComponent<MoveRandom>();
    Transform& t = o.transform();
    return fromFirstFrame(world, [&t, read] { return read(t.localPosition()); });
}

Chain rotationChain(World& world, std::function<float(float)> read) {
    GameObject& o = world.createObject("sunburst");
    o.addComponent<RotationBackgroundRandom>();
    Transform& t = o.transform();
    return fromFirstFrame(world, [&t, read] { return read(t.rotation()); });
}

struct DrawCase {
    const char* what;
    Chain (*build)(World&);
    float lo, hi;                  // every end lies between them
    float minSeconds, maxSeconds;  // every duration too
    bool wholeSeconds;             // an integer draw: both ends of the range come up, nothing past them
};

}  // namespace

TEST(SceneryChains, DrawRanges) {
    const DrawCase cases[] = {
        {"camera colour: a palette entry", [](World& w) {
             addPalette(w);
             Camera& cam = mainCamera(w);
             w.createObject("sky").addComponent<AnimCameraColor>();
             return fromFirstFrame(w, [&cam] { return static_cast<float>(paletteIndex(cam.backgroundColor, true)); });
         }, 0, 2, 3, 9, true},
        {"_Color: a palette entry", [](World& w) { return materialChain(w, 0, false, paletteEntryOf("_Color")); },
         0, 2, 3, 9, true},
        {"_Color2: a palette colour", [](World& w) { return materialChain(w, 1, false, paletteEntryOf("_Color2")); },
         0, 2, 3, 9, true},
        {"_Color2: its alpha", [](World& w) {
             return materialChain(w, 1, false, [](Material& m) { return m.getColor("_Color2").a; });
         }, 0.4f, 0.6f, 3, 9, true},
        {"_Angle", [](World& w) { return materialChain(w, 2, true, floatOf("_Angle")); }, -360, 360, 5, 19, true},
        {"_Offset", [](World& w) { return materialChain(w, 2, false, floatOf("_Offset")); }, -1, 1, 5, 19, true},
        {"_UVXOffset", [](World& w) { return materialChain(w, 3, false, floatOf("_UVXOffset")); },
         -0.5f, 0.5f, 5, 19, true},
        {"_UVYOffset", [](World& w) { return materialChain(w, 4, false, floatOf("_UVYOffset")); },
         -0.5f, 0.5f, 5, 19, true},
        {"m1_1 local X", [](World& w) { return montainChain(w, 0, localX); }, -3.64f, -1.46f, 10, 20, false},
        {"m1_1 local Y", [](World& w) { return montainChain(w, 1, localY); }, -0.62f, -0.23f, 5, 10, false},
        {"m1_2 local X", [](World& w) { return montainChain(w, 2, localX); }, 1.91f, 4.18f, 10, 20, false},
        {"m1_2 local Y", [](World& w) { return montainChain(w, 3, localY); }, -0.62f, -0.23f, 5, 10, false},
        {"m2 world X", [](World& w) { return montainChain(w, 4, worldX); }, -1.4f, 1.4f, 5, 10, false},
        {"m2 local Y", [](World& w) { return montainChain(w, 5, localY); }, -1.25f, -1.03f, 5, 10, false},
        {"m3 world X", [](World& w) { return montainChain(w, 6, worldX); }, -0.3f, 0.3f, 5, 10, false},
        {"m3 local Y", [](World& w) { return montainChain(w, 7, localY); }, -1.74f, 0, 10, 20, false},
        {"wander from (2, -4, 0): X", [](World& w) { return moveRandomChain(w, [](Vec3 p) { return p.x; }); },
         1.8f, 2.2f, 3, 9, true},
        {"wander from (2, -4, 0): Y", [](World& w) { return moveRandomChain(w, [](Vec3 p) { return p.y; }); },
         -4.4f, -3.6f, 3, 9, true},
        {"wander from (2, -4, 0): Z", [](World& w) { return moveRandomChain(w, [](Vec3 p) { return p.z; }); },
         1, 1, 3, 9, true},
        {"spin: size of the end angle", [](World& w) { return rotationChain(w, [](float z) { return std::fabs(z); }); },
         360, 519, 3, 10, false},
        {"spin: its sign", [](World& w) { return rotationChain(w, [](float z) { return z < 0 ? -1.0f : 1.0f; }); },
         -1, 1, 3, 10, false},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.random().setSeed(2024);
        const std::vector<Sample> samples = record(world, c.build(world), 40);
        ASSERT_EQ(samples.size(), 40u);

        float lo = samples[0].value, hi = lo;
        double shortest = samples[0].seconds, longest = shortest;
        bool someFractional = false;
        for (const Sample& s : samples) {
            EXPECT_GE(s.value, c.lo - 1e-4f);
            EXPECT_LE(s.value, c.hi + 1e-4f);
            lo = std::min(lo, s.value);
            hi = std::max(hi, s.value);
            shortest = std::min(shortest, s.seconds);
            longest = std::max(longest, s.seconds);
            const double fraction = std::fabs(s.seconds - std::round(s.seconds));
            if (c.wholeSeconds) {
                EXPECT_LT(fraction, 1e-4) << s.seconds;
            }
            if (fraction > 0.02) someFractional = true;
        }
        // The draws spread over their range rather than sitting at one end of it.
        EXPECT_GE(hi - lo, 0.5f * (c.hi - c.lo));
        if (c.wholeSeconds) {
            EXPECT_NEAR(shortest, c.minSeconds, 1e-4);
            EXPECT_NEAR(longest, c.maxSeconds, 1e-4);
        } else {
            // A completion lands on the first frame at or past its time.
            EXPECT_GE(shortest, c.minSeconds - 1e-4);
            EXPECT_LE(longest, c.maxSeconds + kFrame + 1e-4);
            EXPECT_GE(longest - shortest, 0.5 * (c.maxSeconds - c.minSeconds));
            EXPECT_TRUE(someFractional);
        }
    }
}

// The first colour keeps the palette's alpha on about half of its steps and draws one between
// 0.4 and 0.6 on the others; red, green and blue always come unchanged from the palette.
TEST(SceneryChains, FirstMaterialColourKeepsThePaletteAlphaAboutHalfTheTime) {
    World world;
    world.random().setSeed(7);
    const auto samples = record(world, materialChain(world, 0, false, [](Material& m) {
                                    const Color c = m.getColor("_Color");
                                    if (paletteIndex(c, true) >= 0) return 1.0f;  // palette alpha kept
                                    if (paletteIndex(c, false) >= 0 && c.a >= 0.4f && c.a <= 0.6f) return 0.0f;
                                    return -1.0f;  // neither
                                }),
                                60);
    ASSERT_EQ(samples.size(), 60u);
    int kept = 0;
    for (const Sample& s : samples) {
        EXPECT_GE(s.value, 0);
        if (s.value == 1) ++kept;
    }
    EXPECT_GE(kept, 18);
    EXPECT_LE(kept, 42);
}

// With no Constant in the scene the colours head for opaque white, as with an empty palette; the
// second material colour still gets a drawn alpha.
TEST(SceneryChains, NoPaletteMeansWhite) {
    World world;
    Camera& cam = mainCamera(world);
    world.createObject("sky").addComponent<AnimCameraColor>();
    GameObject& o = world.createObject("backdrop");
    auto& renderer = o.addComponent<SpriteRenderer>();
    o.addComponent<ChangeMaterialColor>();
    for (int i = 0; i < 60 * 20; ++i) world.frame(kFrame);
    EXPECT_EQ(cam.backgroundColor, Color::white());
    const Color second = renderer.material().getColor("_Color2");
    EXPECT_EQ(second.withAlpha(1), Color::white());
    EXPECT_GE(second.a, 0.4f);
    EXPECT_LE(second.a, 0.6f);
}

TEST(SceneryChains, IsAngleChoosesTheOffsetProperty) {
    struct Case {
        bool isAngle;
        const char *driven, *untouched;
        float limit;
    };
    for (const Case c : {Case{true, "_Angle", "_Offset", 360}, Case{false, "_Offset", "_Angle", 1}}) {
        SCOPED_TRACE(c.driven);
        World world;
        addPalette(world);
        GameObject& o = world.createObject("backdrop");
        auto& renderer = o.addComponent<SpriteRenderer>();
        o.addComponent<ChangeMaterialColor>().isAngle = c.isAngle;
        std::vector<float> seen;
        for (int i = 0; i < 60 * 90; ++i) {
            world.frame(kFrame);
            seen.push_back(renderer.material().getFloat(c.driven));
        }
        const Material& m = renderer.material();
        EXPECT_FALSE(m.hasProperty(c.untouched));
        for (const char* p : {"_Color", "_Color2", c.driven, "_UVXOffset", "_UVYOffset"})
            EXPECT_TRUE(m.hasProperty(p)) << p;
        const auto [lo, hi] = std::minmax_element(seen.begin(), seen.end());
        EXPECT_GE(*lo, -c.limit);
        EXPECT_LE(*hi, c.limit);
        EXPECT_GT(*hi - *lo, 0.3f * c.limit);  // it really moves over 90 s
    }
}

// After many durations every chain still has exactly one live tween: each completion makes one
// successor and none is lost or doubled. The material chains keep their tweens on the material.
TEST(SceneryChains, EndlessChainsRenewThemselves) {
    struct Case {
        const char* what;
        void (*build)(World&);
        int chains;
        int minSteps;  // steps seen over the run: the chains really turned over
    };
    const Case cases[] = {
        {"camera colour", [](World& w) {
             addPalette(w);
             mainCamera(w);
             w.createObject("sky").addComponent<AnimCameraColor>();
         }, 1, 15},
        {"material", [](World& w) {
             addPalette(w);
             GameObject& o = w.createObject("backdrop");
             o.addComponent<SpriteRenderer>();
             o.addComponent<ChangeMaterialColor>();
         }, 5, 40},
        {"mountains", [](World& w) {
             auto& m = w.createObject("mountains").addComponent<AnimateMontain>();
             m.m1_1 = &w.createObject("m1_1").transform();
             m.m1_2 = &w.createObject("m1_2").transform();
             m.m2 = &w.createObject("m2").transform();
             m.m3 = &w.createObject("m3").transform();
         }, 8, 70},
        {"wander", [](World& w) { w.createObject("cloud").addComponent<MoveRandom>(); }, 1, 15},
        {"spin", [](World& w) { w.createObject("sunburst").addComponent<RotationBackgroundRandom>(); }, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        c.build(world);
        int drawFrames = 0;
        for (int i = 0; i < 60 * 150; ++i) {
            const Random before = world.random();
            world.frame(kFrame);
            if (drew(before, world.random())) ++drawFrames;
            ASSERT_EQ(world.tweens().activeCount(), c.chains) << "frame " << i;
        }
        EXPECT_GE(drawFrames, c.minSteps);
    }
}

// Each material chain's tween is keyed by the renderer's own material instance, not by a shared
// asset: another renderer starting from the same asset is left alone.
TEST(SceneryChains, MaterialChainsTouchOnlyTheRenderersOwnInstance) {
    World world;
    addPalette(world);
    auto shared = std::make_shared<Material>("gradient");
    shared->setFloat("_Offset", 0.25f);
    GameObject& o = world.createObject("backdrop");
    auto& animated = o.addComponent<SpriteRenderer>();
    animated.sharedMaterial = shared;
    o.addComponent<ChangeMaterialColor>();
    auto& other = world.createObject("other").addComponent<SpriteRenderer>();
    other.sharedMaterial = shared;
    for (int i = 0; i < 60 * 30; ++i) world.frame(kFrame);
    EXPECT_EQ(world.tweens().countTarget(&animated.material()), 5);
    EXPECT_NE(animated.material().getFloat("_Offset"), 0.25f);
    EXPECT_FALSE(other.hasMaterialInstance());
    EXPECT_EQ(shared->getFloat("_Offset"), 0.25f);
}
