// Trigger contacts: which contacts begin, in which order they are delivered, hooks that change the
// scene while contacts are being delivered, and the exact shape tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

// Writes "self<-other" into a shared journal for every contact it is told about, then runs an
// optional reaction.
struct ContactLog : Component {
    // Borrowed, and shared by every log of one scene, so the order of its entries is the order of
    // delivery across objects and not just within one.
    std::vector<std::string>* journal;
    // Empty unless a test sets it, hence the check before the call.
    std::function<void(Collider2D&)> reaction;
    // Grows by one per contact told to this log and is not reset, so expectations on it are
    // running totals over all steps so far.
    int count = 0;
    explicit ContactLog(std::vector<std::string>* j) : journal(j) {}
    void onTriggerBegin(Collider2D& other) override {
        ++count;
        // The entry is written before the reaction runs: a reaction that destroys or disables the
        // other object still leaves its own line in the journal, and both names are read while
        // both objects exist.
        journal->push_back(gameObject().name() + "<-" + other.gameObject().name());
        if (reaction) reaction(other);
    }
};

// Googletest builds a new fixture for each test, so world and journal start empty. The table tests
// build a further world per row for the same reason.
class Contacts : public ::testing::Test {
protected:
    World world;
    std::vector<std::string> journal;

    // Exactly one physics step per call.
    void step() { world.frame(Time::kPhysicsStep); }

    // Adds the collider, then the optional body, then a log writing to the fixture's journal. The
    // order of calls to this and box() is the registration order that decides the order of
    // delivery.
    GameObject& circle(const char* name, Vec2 at, float radius, bool body) {
        GameObject& o = world.createObject(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        o.addComponent<CircleCollider2D>().radius = radius;
        if (body) o.addComponent<Rigidbody2D>();
        o.addComponent<ContactLog>(&journal);
        return o;
    }
    // The size is the full width and height around the centre, so {4, 0.2f} reaches 2 to each side
    // and 0.1 up and down.
    GameObject& box(const char* name, Vec2 at, Vec2 size, bool body) {
        GameObject& o = world.createObject(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        o.addComponent<BoxCollider2D>().size = size;
        if (body) o.addComponent<Rigidbody2D>();
        o.addComponent<ContactLog>(&journal);
        return o;
    }
    // Dereferences the result unchecked, so the object must carry a ContactLog.
    static int hits(GameObject& o) { return o.getComponent<ContactLog>()->count; }
};

// What a script step does before the physics step runs. All of them act on b, except DisableBody,
// which acts on a, and Wait, which changes nothing.
enum class Act { Wait, Touch, Separate, DisableCollider, EnableCollider, Deactivate, Activate, DisableBody };

// One scene of two circles and the steps played on it. The expected numbers are totals since the
// start: touch, separate, touch reads 1, 1, 2.
struct RuleCase {
    const char* name;
    bool bodyOnA, bodyOnB;
    std::vector<std::pair<Act, int>> script;  // action, then one step; contacts both sides have seen
};

// Plays each script on its own pair of circles and compares the counts of both sides after every
// step. A begin is told only when the pair takes part and overlaps now but did not in the step
// before, so switching a collider off for one step is enough to make a lasting overlap begin
// again.
TEST_F(Contacts, BeginRules) {
    const std::vector<RuleCase> cases = {
        {"begins once; lasting and ending call nothing",
         true, false,
         {{Act::Touch, 1}, {Act::Wait, 1}, {Act::Wait, 1}, {Act::Separate, 1}, {Act::Wait, 1}}},
        {"begins again after a separation", true, false, {{Act::Touch, 1}, {Act::Separate, 1}, {Act::Touch, 2}}},
        {"a body on the other side is enough", false, true, {{Act::Touch, 1}}},
        {"no body on either side", false, false, {{Act::Touch, 0}, {Act::Wait, 0}}},
        {"a disabled body counts as none", true, false, {{Act::DisableBody, 0}, {Act::Touch, 0}}},
        {"a disabled collider takes no part", true, false,
         {{Act::DisableCollider, 0}, {Act::Touch, 0}, {Act::Wait, 0}, {Act::EnableCollider, 1}}},
        {"an inactive object takes no part", true, false,
         {{Act::Deactivate, 0}, {Act::Touch, 0}, {Act::Wait, 0}, {Act::Activate, 1}}},
        {"re-enabled while overlapping begins again", true, false,
         {{Act::Touch, 1}, {Act::DisableCollider, 1}, {Act::EnableCollider, 2}, {Act::Wait, 2}}},
        {"re-activated while overlapping begins again", true, false,
         {{Act::Touch, 1}, {Act::Deactivate, 1}, {Act::Activate, 2}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per row keeps contacts remembered from one script out of the next.
        World fresh;
        std::vector<std::string> log;
        auto make = [&](const char* name, bool body) -> GameObject& {
            GameObject& o = fresh.createObject(name);
            o.addComponent<CircleCollider2D>().radius = 0.5f;
            if (body) o.addComponent<Rigidbody2D>();
            o.addComponent<ContactLog>(&log);
            return o;
        };
        GameObject& a = make("a", c.bodyOnA);
        GameObject& b = make("b", c.bodyOnB);
        // Both circles are created at the origin and would overlap there. Moving b away before the
        // first step means that the script alone decides when a contact begins.
        b.transform().setLocalPosition({5, 0, 0});
        for (std::size_t i = 0; i < c.script.size(); ++i) {
            const auto [act, expected] = c.script[i];
            switch (act) {
                case Act::Wait: break;
                // The radii add up to 1, so centres 0.9 apart overlap by 0.1.
                case Act::Touch: b.transform().setLocalPosition({0.9f, 0, 0}); break;
                case Act::Separate: b.transform().setLocalPosition({5, 0, 0}); break;
                case Act::DisableCollider: b.getComponent<Collider2D>()->setEnabled(false); break;
                case Act::EnableCollider: b.getComponent<Collider2D>()->setEnabled(true); break;
                case Act::Deactivate: b.setActive(false); break;
                case Act::Activate: b.setActive(true); break;
                // Needs a body on a, or there is nothing to disable; a row using this action must
                // set bodyOnA.
                case Act::DisableBody: a.getComponent<Rigidbody2D>()->setEnabled(false); break;
            }
            // One step per action, so a change has to show in the very next step and not one
            // later.
            fresh.frame(Time::kPhysicsStep);
            SCOPED_TRACE("after step " + std::to_string(i + 1));
            EXPECT_EQ(hits(a), expected);
            // Read even while b is inactive or its collider is disabled: the log and its total
            // stay on the object.
            EXPECT_EQ(hits(b), expected);
        }
    }
}

// All three circles overlap one another: p is 0.5 from q and from r, q and r are 1 apart, and each
// pair of radii adds up to 2. q has no body, but p and r bring one to each pair.
TEST_F(Contacts, DeliveredInRegistrationOrderToEveryEnabledComponent) {
    GameObject& p = circle("p", {0, 0}, 1, true);
    circle("q", {0.5f, 0}, 1, false);
    GameObject& r = circle("r", {-0.5f, 0}, 1, true);
    // Were a disabled component told as well, p's lines would appear twice in the journal.
    auto& muted = p.addComponent<ContactLog>(&journal);
    muted.setEnabled(false);
    r.addComponent<ContactLog>(&journal);

    step();
    // Pairs in registration order, side A first; r carries two logs, both hear each contact.
    EXPECT_EQ(journal, (std::vector<std::string>{"p<-q", "q<-p", "p<-r", "r<-p", "r<-p", "q<-r", "r<-q", "r<-q"}));
    EXPECT_EQ(muted.count, 0);
    // Counts pairs, not calls: the three pairs made the eight entries above, two for p and q and
    // three for each pair with r, whose two logs both hear it.
    EXPECT_EQ(world.physics().contactCount(), 3);
}

// The object has a body, so the empty journal comes from the shared object and not from the rule
// that one side needs a body.
TEST_F(Contacts, CollidersOnOneObjectDoNotTouchEachOther) {
    GameObject& o = circle("o", {0, 0}, 1, true);
    o.addComponent<BoxCollider2D>();
    step();
    EXPECT_TRUE(journal.empty());
}

// A hook on a's first log changes the scene in the middle of a step with two begun contacts:
// a touches b, and b touches c. Every object but b carries a body; a carries two logs.
struct ReactionCase {
    const char* name;
    // Receives a's own collider as self and the one it was told about as other.
    std::function<void(World&, Collider2D& self, Collider2D& other)> reaction;
    // The whole journal after the first step; a second step must add nothing to it.
    std::vector<std::string> delivered;
};

// Delivery has to look at the current state before each call instead of working through a fixed
// list. Taking b out silences a's second log, b's own log and the whole pair of b and c. Taking a
// out ends only the rest of its own pair, and b and c still hear of each other.
TEST_F(Contacts, HooksMayChangeTheSceneDuringDelivery) {
    const std::vector<ReactionCase> cases = {
        {"nothing", [](World&, Collider2D&, Collider2D&) {}, {"a<-b", "a<-b", "b<-a", "b<-c", "c<-b"}},
        {"deactivate the other object", [](World&, Collider2D&, Collider2D& o) { o.gameObject().setActive(false); },
         {"a<-b"}},
        {"destroy the other object", [](World& w, Collider2D&, Collider2D& o) { w.destroy(o.gameObject()); },
         {"a<-b"}},
        {"disable the other collider", [](World&, Collider2D&, Collider2D& o) { o.setEnabled(false); }, {"a<-b"}},
        {"disable its own collider", [](World&, Collider2D& self, Collider2D&) { self.setEnabled(false); },
         {"a<-b", "b<-c", "c<-b"}},
        {"deactivate itself", [](World&, Collider2D& self, Collider2D&) { self.gameObject().setActive(false); },
         {"a<-b", "b<-c", "c<-b"}},
    };
    for (const ReactionCase& c : cases) {
        SCOPED_TRACE(c.name);
        World fresh;
        std::vector<std::string> log;
        auto make = [&](const char* name, float x, bool body) -> GameObject& {
            GameObject& o = fresh.createObject(name);
            o.transform().setLocalPosition({x, 0, 0});
            o.addComponent<CircleCollider2D>().radius = 0.5f;
            if (body) o.addComponent<Rigidbody2D>();
            o.addComponent<ContactLog>(&log);
            return o;
        };
        // Created in the order a, b, c, so the pair of a and b is delivered first and the hook
        // runs while the contact of b and c is still waiting.
        GameObject& a = make("a", 0, true);
        make("b", 0.8f, false);
        make("c", 1.6f, true);  // touches b, not a
        Collider2D& self = *a.getComponent<Collider2D>();
        // Set while a has just this one log, so there is no doubt which one reacts. The lambda
        // holds references to the row, the world and the collider, all of which outlive both steps
        // below.
        a.getComponent<ContactLog>()->reaction = [&](Collider2D& other) { c.reaction(fresh, self, other); };
        // A second log without a reaction, heard after the first: it shows whether delivery within
        // the same object stops once the hook has changed the scene.
        a.addComponent<ContactLog>(&log);

        fresh.frame(Time::kPhysicsStep);
        EXPECT_EQ(log, c.delivered);
        fresh.frame(Time::kPhysicsStep);  // a destroyed b is gone now; the step must not trip on it
        EXPECT_EQ(log, c.delivered);
    }
}

// A destroyed collider must leave both the collider list and the remembered contacts; a contact
// left behind could make its successor in the same place look like a lasting one.
TEST_F(Contacts, DestroyedCollidersLeaveTheStep) {
    GameObject& a = circle("a", {0, 0}, 0.5f, true);
    GameObject& b = circle("b", {0.5f, 0}, 0.5f, false);
    step();
    EXPECT_EQ(world.physics().colliderCount(), 2);
    world.destroy(b);
    step();
    EXPECT_EQ(world.physics().colliderCount(), 1);
    EXPECT_EQ(world.physics().contactCount(), 0);
    // A new collider in the same place begins a contact of its own.
    circle("b2", {0.5f, 0}, 0.5f, false);
    step();
    // One begin from b and one from b2; a itself never moved.
    EXPECT_EQ(hits(a), 2);
}

// The bar lies along y = x, so the circle at (1, 1) sits on its middle line, 1.41 from the centre
// and within the half length of 2. The one at (1.5, 0) is 1.06 from that line, far more than the
// half thickness 0.1 plus the radius 0.2.
TEST_F(Contacts, ContactsFollowTheTransforms) {
    // A thin bar turned 45 degrees; a circle on its diagonal touches it, one beside it does not,
    // although both lie inside the bar's unturned extent.
    GameObject& bar = box("bar", {0, 0}, {4, 0.2f}, true);
    bar.transform().setLocalRotation(45);
    GameObject& onDiagonal = circle("onDiagonal", {1, 1}, 0.2f, false);
    GameObject& beside = circle("beside", {1.5f, 0}, 0.2f, false);
    step();
    EXPECT_EQ(hits(onDiagonal), 1);
    EXPECT_EQ(hits(beside), 0);

    // Turning the bar flat brings "beside" in and takes "onDiagonal" out; only the new one begins.
    bar.transform().setLocalRotation(0);
    step();
    // Still 1, because the end of a contact is not told.
    EXPECT_EQ(hits(onDiagonal), 1);
    EXPECT_EQ(hits(beside), 1);
}

// Shapes placed by their transforms. Each side may sit under a parent, to reach turned and unevenly
// scaled world maps (a box under such a parent becomes a parallelogram).
struct Placement {
    // The rows fill these fields by position, so their order must not change without changing the
    // rows.
    bool isBox;
    Vec2 size;  // box size, or (radius, unused)
    Vec2 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    // Lies in the shape's own space: rotation turns it and a negative scale mirrors it.
    Vec2 offset{};
    // The parent's map applies after the shape's own, so a stretch there acts on a shape that is
    // already turned, which the shape's own scale cannot do.
    float parentRotation = 0;
    Vec3 parentScale{1, 1, 1};
};

struct ShapeCase {
    const char* name;
    Placement a, b;
    bool overlap;
};

// Asks the overlap test directly, without a physics step, so no bodies are needed.
TEST(ContactShapes, ExactOverlapTests) {
    const Placement unitBox{true, {1, 1}, {0, 0}};
    // Its tips lie 0.707 from the centre on the axes. A unit box at x = 1.15 starts at 0.65 and
    // touches the tip, one at 1.25 starts at 0.75 and does not. The box at (1, 1) has its near
    // corner at (0.5, 0.5), inside the diamond's upright bounds but beyond its slanted edge, so a
    // test of bounds alone would fail that row.
    const Placement diamond{true, {1, 1}, {0, 0}, 45};
    auto circleAt = [](Vec2 p, float r) { return Placement{false, {r, 0}, p}; };
    auto boxAt = [](Vec2 p, Vec2 size) { return Placement{true, size, p}; };
    // Positions sit close to the limit on either side. From the box corner (0.5, 0.5), a circle at
    // (0.7, 0.7) is 0.283 away and one at (0.75, 0.75) is 0.354, against a radius of 0.3. A circle
    // of radius 0.5 under scale {1, 3, 1} gets radius 1.5 and so reaches the one at x = 1.4. The
    // stretched diamond has its tip at x = 1.414.
    const std::vector<ShapeCase> cases = {
        {"circles apart", circleAt({0, 0}, 0.5f), circleAt({1.1f, 0}, 0.5f), false},
        {"circles overlapping", circleAt({0, 0}, 0.5f), circleAt({0.9f, 0.1f}, 0.5f), true},
        {"circle inside a box", circleAt({0.1f, 0.1f}, 0.1f), unitBox, true},
        {"circle near a box corner", circleAt({0.7f, 0.7f}, 0.3f), unitBox, true},
        {"circle just off a box corner", circleAt({0.75f, 0.75f}, 0.3f), unitBox, false},
        {"circle against a box side", circleAt({0.75f, 0}, 0.3f), unitBox, true},
        {"boxes apart along a turned edge", diamond, boxAt({1, 1}, {1, 1}), false},
        {"boxes touching at the turned tip", diamond, boxAt({1.15f, 0}, {1, 1}), true},
        {"boxes apart beyond the tip", diamond, boxAt({1.25f, 0}, {1, 1}), false},
        {"box under uneven scale", Placement{true, {1, 1}, {0, 0}, 0, {4, 0.2f, 1}}, circleAt({1.9f, 0}, 0.1f), true},
        {"uneven scale shrinks the other axis", Placement{true, {1, 1}, {0, 0}, 0, {4, 0.2f, 1}},
         circleAt({0, 0.4f}, 0.1f), false},
        {"circle takes the larger axis scale", Placement{false, {0.5f, 0}, {0, 0}, 0, {1, 3, 1}},
         circleAt({1.4f, 0}, 0.05f), true},
        {"negative scale mirrors the offset", Placement{true, {0.5f, 0.5f}, {0, 0}, 0, {-1, 1, 1}, {1, 0}},
         circleAt({-1, 0}, 0.1f), true},
        {"negative scale leaves the unmirrored side", Placement{true, {0.5f, 0.5f}, {0, 0}, 0, {-1, 1, 1}, {1, 0}},
         circleAt({1, 0}, 0.1f), false},
        {"offset turns with the object", Placement{false, {0.2f, 0}, {0, 0}, 90, {1, 1, 1}, {2, 0}},
         circleAt({0, 2}, 0.1f), true},
        // A unit box turned 45 degrees inside a parent stretched along x: a parallelogram whose
        // sides run along the two diagonals y = +-x/2.
        {"parallelogram reaches along x", Placement{true, {1, 1}, {0, 0}, 45, {1, 1, 1}, {}, 0, {2, 1, 1}},
         circleAt({1.35f, 0}, 0.05f), true},
        {"parallelogram leaves its slanted corner", Placement{true, {1, 1}, {0, 0}, 45, {1, 1, 1}, {}, 0, {2, 1, 1}},
         circleAt({0.75f, 0.6f}, 0.05f), false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        auto make = [&](const Placement& p) -> Collider2D& {
            // Made for every shape, also when it neither turns nor scales, so all rows take the
            // same path through the transforms.
            GameObject& parent = world.createObject("parent");
            parent.transform().setLocalRotation(p.parentRotation);
            parent.transform().setLocalScale(p.parentScale);
            GameObject& o = world.createObject("shape", &parent.transform());
            o.transform().setLocalPosition({p.position.x, p.position.y, 0});
            o.transform().setLocalRotation(p.rotation);
            o.transform().setLocalScale(p.scale);
            // Held as the base type because the offset is set in one place for both shapes.
            Collider2D* collider;
            if (p.isBox) {
                auto& b = o.addComponent<BoxCollider2D>();
                b.size = p.size;
                collider = &b;
            } else {
                auto& s = o.addComponent<CircleCollider2D>();
                s.radius = p.size.x;
                collider = &s;
            }
            collider->offset = p.offset;
            return *collider;
        };
        Collider2D& a = make(c.a);
        Collider2D& b = make(c.b);
        EXPECT_EQ(Physics::overlaps(a, b), c.overlap);
        // Asked both ways round: the answer must not depend on which side is the box and which the
        // circle.
        EXPECT_EQ(Physics::overlaps(b, a), c.overlap);
    }
}

}  // namespace
