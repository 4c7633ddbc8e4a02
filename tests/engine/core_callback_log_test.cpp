// What the frame keeps without allocating: a Callback holds its capture in place (copied, moved
// and destroyed exactly once each), and the log keeps its lines in a block of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

/// Counts the copies of itself alive, as a capture that is not plain bytes.
struct Tracked {
    int* alive;
    explicit Tracked(int* count) : alive(count) { ++*alive; }
    Tracked(const Tracked& o) : alive(o.alive) { ++*alive; }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --*alive; }
};

}  // namespace

TEST(Callback, HoldsItsCaptureInPlaceThroughCopiesAndMoves) {
    int alive = 0, calls = 0;
    {
        // As large as the game's largest: `this` and two handles (a pointer, counted, and two Refs).
        const Ref<Tracked> first, second;
        Callback<int(int)> a = [t = Tracked(&alive), &calls, first, second](int x) {
            ++calls;
            return x + (first || second ? 100 : 1);
        };
        EXPECT_EQ(alive, 1);
        Callback<int(int)> b = a;  // a copy of the capture
        EXPECT_EQ(alive, 2);
        Callback<int(int)> c = std::move(a);  // the capture moves; `a` is left empty
        EXPECT_FALSE(a);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(b(1) + c(2), 5);
        c = nullptr;
        EXPECT_EQ(alive, 1);
        const Callback<int(int)>& same = b;
        b = same;  // assigning a callback to itself keeps it
        EXPECT_TRUE(b);
        EXPECT_EQ(alive, 1);
        a = std::move(b);
        EXPECT_EQ(a(41), 42);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(calls, 3);

    // A mutable lambda keeps its own state, and every copy its own.
    Callback<int()> counter = [n = 0]() mutable { return ++n; };
    EXPECT_EQ(counter(), 1);
    const Callback<int()> copy = counter;
    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(copy(), 2);
    EXPECT_EQ(copy(), 3);

    // A function pointer, and a null one that leaves the callback empty.
    int (*twice)(int) = [](int x) { return 2 * x; };
    EXPECT_EQ(Callback<int(int)>(twice)(4), 8);
    twice = nullptr;
    EXPECT_FALSE(Callback<int(int)>(twice));
}

TEST(Log, KeepsTheLastLinesCutToLengthWhileTheSinkGetsThemWhole) {
    Log log;
    std::vector<std::string> sunk;
    log.setSink([&](Log::Level level, std::string_view line) {
        sunk.emplace_back(std::string(level == Log::Level::Warning ? "! " : "") + std::string(line));
    });
    log.info("first");
    log.warn("second");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sunk, (std::vector<std::string>{"first", "! second"}));

    const std::string longLine(Log::kLineLength + 20, 'x');
    log.info(longLine + "end");
    EXPECT_EQ(log.lines().back(), longLine.substr(0, Log::kLineLength));
    EXPECT_EQ(sunk.back(), longLine + "end");
    EXPECT_FALSE(log.contains("end"));

    for (std::size_t i = 0; i < Log::kKept; ++i) log.info("line " + std::to_string(i));
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), Log::kKept);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "line " + std::to_string(Log::kKept - 1));
    EXPECT_FALSE(log.contains("first"));
    EXPECT_TRUE(log.contains("line 999"));
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    log.info("");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{""}));
}
