// Switching objects on and off from inside the enable and disable hooks that a switch runs: every
// object of the outer switch still gets its hooks once, in order, and the nested switches take
// effect at once (the active-state walk keeps its lists between calls and stacks nested ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

using engine::GameObject;
using engine::World;

class Hooks : public engine::Component {
public:
    Hooks(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    std::function<void()> whenEnabled, whenDisabled;
    void onEnable() override {
        journal_->push_back(name_ + ":enable");
        if (whenEnabled) whenEnabled();
    }
    void onDisable() override {
        journal_->push_back(name_ + ":disable");
        if (whenDisabled) whenDisabled();
    }

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

TEST(ActivityNested, HooksThatSwitchOtherObjectsLeaveEveryHookRunOnce) {
    std::vector<std::string> journal;  // outlives the world, whose teardown still writes to it
    World world;
    GameObject& parent = world.createObject("parent");
    GameObject& a = world.createObject("a", &parent.transform());
    GameObject& b = world.createObject("b", &parent.transform());
    GameObject& other = world.createObject("other");
    GameObject& late = world.createObject("late");
    late.setActive(false);
    auto& hooksA = a.addComponent<Hooks>(&journal, "a");
    b.addComponent<Hooks>(&journal, "b");
    auto& hooksOther = other.addComponent<Hooks>(&journal, "other");
    late.addComponent<Hooks>(&journal, "late");
    // a's disable switches `other` off, whose own disable switches `late` on: two levels deep,
    // both in the middle of the parent's walk.
    hooksA.whenDisabled = [&] { other.setActive(false); };
    hooksOther.whenDisabled = [&] { late.setActive(true); };
    journal.clear();

    parent.setActive(false);
    const std::vector<std::string> disabling{"b:disable", "a:disable", "other:disable", "late:enable"};
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(journal), sorted(disabling));
    // The nested switches run inside a's hook, right after it.
    const auto at = [&](const std::string& e) {
        return std::find(journal.begin(), journal.end(), e) - journal.begin();
    };
    EXPECT_EQ(at("other:disable"), at("a:disable") + 1);
    EXPECT_EQ(at("late:enable"), at("other:disable") + 1);
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_FALSE(other.activeInHierarchy());
    EXPECT_TRUE(late.activeInHierarchy());

    // And back: a's enable switches the parent off again, inside the parent's own switch on. The
    // last state wins and nobody is left enabled.
    journal.clear();
    hooksA.whenDisabled = nullptr;
    hooksA.whenEnabled = [&] { parent.setActive(false); };
    parent.setActive(true);
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:enable"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:disable"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:enable"),
              std::count(journal.begin(), journal.end(), "b:disable"));
}

}  // namespace
