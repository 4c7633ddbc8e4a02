// The scene model: placement under re-parenting, hook order, routines, invocations, handles.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Drives small worlds by hand and checks what their objects, components, routines and timers did.
// Apart from the random and routine-frame tests, each test builds its own World, changes it
// directly or steps it with frame(), then compares the outcome. Recorder and Waiter turn hooks and
// routine progress into lists of strings, so order and count are checked together. The fixed step
// makes waits countable: 30 frames are half a second and 60 are one.
constexpr double kFrame = 1.0 / 60.0;

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Records every hook it receives, tagged with its name, into a shared journal.
struct Recorder : Component {
    // Borrowed, and shared between recorders, so one list shows the order across components as
    // well as within each.
    std::vector<std::string>* journal;
    std::string name;
    Recorder(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
    void note(const char* what) { journal->push_back(name + ":" + what); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onPhysicsStep() override { note("physics"); }
    void onFrame() override { note("frame"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onPause(bool p) override { note(p ? "pause" : "resume"); }
};

}  // namespace

TEST(Transform, ReparentingKeepsWorldPlacement) {
    World world;
    auto& parent = world.createObject("parent");
    parent.transform().setLocalPosition({3, -2, 1});
    parent.transform().setLocalRotation(90);
    parent.transform().setLocalScale({2, 0.5f, 1});
    auto& child = world.createObject("child");
    child.transform().setPosition({1, 1, 0});
    child.transform().setRotation(30);
    child.transform().setLocalScale({1, 1, 1});

    // Attaching rewrites the child's local values so that its world ones hold: 30 degrees in the
    // world under a parent turned by 90 becomes 30 - 90 = -60 locally.
    child.transform().setParent(&parent.transform());
    expectNear(child.transform().position(), {1, 1, 0});
    EXPECT_NEAR(child.transform().rotation(), 30, 1e-4);
    EXPECT_NEAR(child.transform().eulerAngles().z, 30, 1e-4);
    expectNear(child.transform().lossyScale(), {1, 1, 1});
    EXPECT_NEAR(child.transform().localRotation(), -60, 1e-4);

    // Moving the parent carries the child along.
    parent.transform().setLocalRotation(180);
    // The local -60 is kept when the parent turns, so the world angle is now 180 - 60 = 120.
    EXPECT_NEAR(child.transform().eulerAngles().z, 120, 1e-3);

    // Taken after the parent's turn, which moved the child; detaching must keep this placement,
    // not the one the child started with.
    const Vec3 before = child.transform().position();
    child.transform().setParent(nullptr);
    expectNear(child.transform().position(), before);
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST(Transform, NegativeScaleFlipsAndAnglesReportWrapped) {
    World world;
    auto& root = world.createObject("root");
    root.transform().setLocalScale({-1, 1, 1});
    auto& child = world.createObject("child", &root.transform());
    child.transform().setLocalPosition({2, 0, 0});
    expectNear(child.transform().position(), {-2, 0, 0});

    // The local angle is stored as given, while eulerAngles wraps it into one turn: -450 + 720 =
    // 270.
    root.transform().setLocalRotation(-450);
    EXPECT_NEAR(root.transform().eulerAngles().z, 270, 1e-3);
    EXPECT_NEAR(root.transform().localRotation(), -450, 1e-6);
}

TEST(Transform, SiblingIndexFollowsChildOrder) {
    World world;
    auto& p = world.createObject("p");
    auto& a = world.createObject("a", &p.transform());
    auto& b = world.createObject("b", &p.transform());
    EXPECT_EQ(a.transform().siblingIndex(), 0);
    EXPECT_EQ(b.transform().siblingIndex(), 1);
    // Moving b to the front shifts a to index 1, and the lookup by name must still find a there.
    b.transform().setSiblingIndex(0);
    EXPECT_EQ(p.transform().child(0), &b.transform());
    EXPECT_EQ(p.transform().find("a"), &a.transform());
}

TEST(World, HookOrderIsFixed) {
    std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
    World world;
    world.beginBuild();
    auto& o = world.createObject("o");
    o.addComponent<Recorder>(&journal, "a");
    o.addComponent<Recorder>(&journal, "b");
    EXPECT_TRUE(journal.empty()) << "creation waits for the build to close";
    world.endBuild();
    // Each component is created and enabled before the next one is created, so b's onCreate may
    // count on a being enabled already.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));

    journal.clear();
    world.frame(0.03);  // one physics step (0.02) fits
    // Within a frame the hooks go phase by phase: both components start, then both step, then both
    // get their frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:physics", "b:physics", "a:frame", "b:frame"}));

    journal.clear();
    o.setActive(false);
    o.setActive(true);
    world.pause(true);
    // Outside a frame the destruction happens at once, which is why the journal can be read on the
    // next line. Here disable and destroy run as a pair for each component, unlike the switch off
    // above, which disables both in a row.
    world.destroy(o);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:disable", "b:disable", "a:enable", "b:enable", "a:pause",
                                                 "b:pause", "a:disable", "a:destroy", "b:disable", "b:destroy"}));
}

TEST(World, InactiveObjectsWaitForCreationAndDisabledComponentsGetNoFrames) {
    std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
    World world;
    auto& parent = world.createObject("parent");
    parent.setActive(false);
    auto& child = world.createObject("child", &parent.transform());
    // Attached under an inactive parent, the component gets no hook at all; onCreate waits until
    // the object first becomes active in the hierarchy.
    auto& rec = child.addComponent<Recorder>(&journal, "c");
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(journal.empty());
    parent.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:create", "c:enable"}));
    journal.clear();
    // Disabled before its first frame, so the journal shows no start and no frame after this, only
    // the disable.
    rec.setEnabled(false);
    world.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:disable"}));
}

TEST(World, HandlesReadEmptyAfterDestroyAtEndOfFrame) {
    std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
    World world;
    auto& o = world.createObject("manager");
    auto& rec = o.addComponent<Recorder>(&journal, "m");
    Ref<Recorder> ref = &rec;
    EXPECT_EQ(world.findObjectOfType<Recorder>(), &rec);

    // Destroys its victim from inside a frame and reads the handle straight afterwards, while the
    // object is condemned but still there. The victim pointer is cleared because it would dangle
    // in later frames.
    struct Destroyer : Component {
        GameObject* victim = nullptr;
        bool sawAlive = false;
        Ref<Recorder> ref;
        void onFrame() override {
            if (!victim) return;
            world().destroy(*victim);
            sawAlive = static_cast<bool>(ref);  // destruction takes effect at the end of the frame
            victim = nullptr;
        }
    };
    auto& d = world.createObject("d").addComponent<Destroyer>();
    d.victim = &o;
    d.ref = ref;
    world.frame(kFrame);
    EXPECT_TRUE(d.sawAlive);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(world.find("manager"), nullptr);

    // A new object may reuse the slot; the old handle stays empty.
    auto& again = world.createObject("manager");
    auto& rec2 = again.addComponent<Recorder>(&journal, "m2");
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), &rec2);
}

namespace {
struct Waiter : Component {
    std::vector<std::string> log;
    // Logs a word after each kind of wait, so the last entry names the wait that has just ended.
    Routine waits() {
        log.push_back("begin");
        co_await waitSeconds(0.5f);
        log.push_back("scaled");
        co_await waitRealSeconds(0.5f);
        log.push_back("real");
        co_await waitFrame();
        log.push_back("frame");
        co_await waitPhysicsStep();
        log.push_back("physics");
    }
    // Has no end of its own, so it ticks once a frame until something stops it.
    Routine forever() {
        while (true) {
            co_await waitFrame();
            log.push_back("tick");
        }
    }
};
}  // namespace

TEST(Routines, WaitKindsAndTimeScale) {
    World world;
    auto& w = world.createObject("w").addComponent<Waiter>();
    w.startRoutine(w.waits());
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";

    world.time().setTimeScale(0);
    // A full real second passes here, twice the length of the wait, yet none of it counts as
    // scaled time.
    for (int i = 0; i < 60; ++i) world.frame(kFrame);
    EXPECT_EQ(w.log.size(), 1u) << "scaled waits stand still at time scale 0";

    world.time().setTimeScale(1);
    for (int i = 0; i < 29; ++i) world.frame(kFrame);
    EXPECT_EQ(w.log.size(), 1u);
    world.frame(kFrame);  // 30 frames = 0.5 s exactly
    EXPECT_EQ(w.log.back(), "scaled");

    world.time().setTimeScale(0);
    // 30 frames of real time cover the 0.5 s although scaled time is frozen; the next frame shows
    // that waitFrame resumes at scale 0 too.
    for (int i = 0; i < 30; ++i) world.frame(kFrame);
    EXPECT_EQ(w.log.back(), "real") << "real waits ignore the time scale";
    world.frame(kFrame);
    EXPECT_EQ(w.log.back(), "frame");
    world.time().setTimeScale(1);
    // One frame of 0.0167 s is shorter than the 0.02 s physics step and may pass without one; two
    // make 0.033 s and must contain a step.
    world.frame(kFrame);
    world.frame(kFrame);
    EXPECT_EQ(w.log.back(), "physics");
    EXPECT_EQ(world.routineCount(), 0);
}

TEST(Routines, StopOnDeactivationAndStopAll) {
    World world;
    auto& o = world.createObject("o");
    auto& w = o.addComponent<Waiter>();
    w.startRoutine(w.forever());
    world.frame(kFrame);
    EXPECT_EQ(w.log.size(), 1u);
    o.setActive(false);
    // Switching the object back on does not restart what the switch off ended, so the log stays at
    // one tick.
    o.setActive(true);
    world.frame(kFrame);
    EXPECT_EQ(w.log.size(), 1u) << "deactivating the object ends its routines";

    w.startRoutine(w.forever());
    w.startRoutine(w.forever());
    world.frame(kFrame);
    // Both new routines tick once in this frame: 1 + 2 = 3.
    EXPECT_EQ(w.log.size(), 3u);
    w.stopAllRoutines();
    world.frame(kFrame);
    EXPECT_EQ(w.log.size(), 3u);
    EXPECT_EQ(world.routineCount(), 0);
}

TEST(Routines, RoutineThatStopsItselfWhileRunning) {
    World world;
    struct SelfStopper : Component {
        int passes = 0;
        Routine run() {
            while (true) {
                co_await waitFrame();
                ++passes;
                // The call returns into the routine it has just stopped, so the coroutine's frame
                // has to stay alive until the loop reaches its next wait. It is never resumed from
                // there, which leaves passes at 1.
                gameObject().setActive(false);  // stops this very routine
            }
        }
    };
    auto& s = world.createObject("s").addComponent<SelfStopper>();
    s.startRoutine(s.run());
    for (int i = 0; i < 5; ++i) world.frame(kFrame);
    EXPECT_EQ(s.passes, 1);
    EXPECT_EQ(world.routineCount(), 0);
}

namespace {
// Never handed to startRoutine here: calling it makes a routine frame and dropping the result
// frees it, which is all the next test needs.
Routine nextFrame() { co_await waitFrame(); }
}  // namespace

// Start-up makes the artwork and the sounds on other threads while the main one builds the scene,
// so routine frames may be made and freed on several threads at once, and one thread may free a
// frame another made.
TEST(Routines, FramesMadeAndFreedOnSeveralThreadsAtOnce) {
    // Keeps four frames alive at a time and frees them together at the end of each round, so
    // frames are handed out while others are still held.
    auto churn = [] {
        for (int round = 0; round < 20000; ++round) {
            std::vector<Routine> held;
            for (int i = 0; i < 4; ++i) held.push_back(nextFrame());
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(churn);
    // The main thread joins in, so five threads make and free frames together. Nothing is
    // compared: the test passes by running to its end.
    churn();
    for (std::thread& t : threads) t.join();

    std::vector<Routine> madeHere;
    for (int i = 0; i < 300; ++i) madeHere.push_back(nextFrame());
    // Frees on another thread the 300 frames made on this one. Joining at once keeps the vector
    // from being used by two threads, and the last churn makes frames here again after that
    // hand-over.
    std::thread([&] { madeHere.clear(); }).join();
    churn();
}

TEST(Invocations, DelayRepeatAndCancel) {
    World world;
    auto& c = world.createObject("c").addComponent<Waiter>();
    int once = 0, repeated = 0;
    c.invoke([&] { ++once; }, 1.0f);
    // First due at 0.5 s and then every 0.5 s: 59 frames (0.983 s) see one call, and the 60th
    // brings the second.
    c.invokeRepeating([&] { ++repeated; }, 0.5f, 0.5f);
    for (int i = 0; i < 59; ++i) world.frame(kFrame);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 1);
    world.frame(kFrame);  // t = 1.0 exactly
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 2);
    c.cancelInvokes();
    // Two more seconds would have brought four more repeats had the cancel not held.
    for (int i = 0; i < 120; ++i) world.frame(kFrame);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 2);
}

TEST(Scenes, LoadByNameAndIndexReplacesObjects) {
    std::vector<std::string> loaded;
    World world;
    world.onSceneLoaded = [&](const std::string& name) { loaded.push_back(name); };
    // The build index follows the order of registration: Menu is 0 and Game is 1.
    world.addScene("Menu", [](World& w) { w.createObject("menu-root"); });
    world.addScene("Game", [](World& w) { w.createObject("game-root"); });
    world.loadScene("Game");
    EXPECT_EQ(world.sceneBuildIndex(), 1);
    EXPECT_NE(world.find("game-root"), nullptr);
    Ref<GameObject> old = world.find("game-root");
    // Moves the clock on, so that the zero checked after the next load proves a reset.
    world.frame(kFrame);
    world.time().setTimeScale(0);  // held still by something of the old scene
    world.loadScene(0);
    EXPECT_EQ(world.sceneName(), "Menu");
    EXPECT_EQ(world.time().timeScale(), 1);
    EXPECT_FALSE(old);
    EXPECT_NE(world.find("menu-root"), nullptr);
    EXPECT_EQ(world.time().timeSinceSceneLoad(), 0);
    // An unknown name is logged and does not call onSceneLoaded, so the list below still ends with
    // Menu.
    world.loadScene("Nowhere");
    EXPECT_TRUE(world.log().contains("no scene named"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Game", "Menu"}));
}

TEST(Random, SeededDrawsStayInRange) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const int n = a.range(360, 520);
        EXPECT_EQ(n, b.range(360, 520));
        EXPECT_GE(n, 360);
        EXPECT_LT(n, 520);
        const float f = a.range(-1.0f, 1.0f);
        // The result is dropped, but the draw is needed: both generators must be used equally
        // often for the next integers to match.
        b.range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // Integer ranges leave out their upper end, so this one is empty; it gives back the lower
    // bound.
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(Transform, ReparentingUnderAnInactiveParentDeactivatesInHierarchy) {
    std::vector<std::string> journal;
    World world;
    auto& hidden = world.createObject("hidden");
    hidden.setActive(false);
    auto& o = world.createObject("o");
    o.addComponent<Recorder>(&journal, "o");
    journal.clear();
    o.transform().setParent(&hidden.transform());
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"o:disable"}));
    // The object's own active flag was never touched, so leaving the hidden parent is enough to
    // enable it again, without a setActive call.
    o.transform().setParent(nullptr);
    EXPECT_TRUE(o.activeInHierarchy());
    EXPECT_EQ(journal.back(), "o:enable");
}

// Components are found by their class or any component base class, never by an unrelated class,
// and the first match in attach order wins.
TEST(World, GetComponentFindsDerivedClassesThroughTheirBases) {
    World world;
    GameObject& o = world.createObject("o");
    auto& box = o.addComponent<BoxCollider2D>();
    // Sits between the two colliders, so a search has to pass over components of the wrong class:
    // Renderer skips the box, and CircleCollider2D skips both the box and the sprite.
    auto& sprite = o.addComponent<SpriteRenderer>();
    auto& circle = o.addComponent<CircleCollider2D>();
    EXPECT_EQ(o.getComponent<Collider2D>(), &box);
    EXPECT_EQ(o.getComponent<CircleCollider2D>(), &circle);
    EXPECT_EQ(o.getComponent<Renderer>(), &sprite);
    EXPECT_EQ(o.getComponent<Component>(), &box);
    EXPECT_EQ(o.getComponent<ParticleSystem>(), nullptr);
    EXPECT_EQ(o.getComponent<Rigidbody2D>(), nullptr);
}
