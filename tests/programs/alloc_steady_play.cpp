// Heap allocations during steady play: the built-in player plays level 34 (44 squares), again
// after each win, and after a warm-up every operator new inside World::frame is counted over 600
// frames of play. The player's own thinking is not counted: it is not part of the game. Frames of
// an attempt's set-up or ending are skipped, not counted.
//
// Every frame of play must allocate nothing, those with a slash included (the slash copies are
// pooled by the runner), but for a frame in which an effect pool or the runner's slash copies
// grow by one to a new most in flight, which is counted and reported apart.
//
// A second run goes through the endings of attempts: every round the program holds a finger of
// its own down until the runner touches a dark square, with the stored counts set so that this
// end opens the rate prompt and shows an advert stand-in card, and the built-in player then
// closes the card, answers "later" and plays on until the next attempt has been in play a while.
// Every frame of a round is counted, but those of the first round (the warm-up), and must allocate
// nothing either.
//
// This program replaces the global operator new, so it is an executable of its own. Exit status
// 0 when both counts are 0, 1 when one is not (or when too little could be measured). It prints
// one line per run for people and a line of key=value figures for tools. With --where it prints
// the call stacks of the allocations counted (the first 200).
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/platform/LocalAds.h"
#include "engine/ui/CanvasGroup.h"
#include "game/PlayerManager.h"
#include "tests/programs/PlayedScene.h"
#include "ui/CanvasManager.h"
#include "ui/RateUsManager.h"

namespace {

// The counter is the program's own state, read and set only on the main thread around a frame.
long allocations = 0;
bool counting = false;

// With --where, the call stacks of the current frame's allocations, printed once the frame turns
// out to be one of play that is counted.
constexpr int kMaxStacks = 64, kMaxDepth = 24;
bool recordStacks = false;
void* stacks[kMaxStacks][kMaxDepth];
int depths[kMaxStacks];
int stackCount = 0;
int stacksPrinted = 0;

void noteAllocation() {
    if (!counting) return;
    ++allocations;
    if (recordStacks && stackCount < kMaxStacks) {
        depths[stackCount] = backtrace(stacks[stackCount], kMaxDepth);
        ++stackCount;
    }
}

void printStacks(int frame) {
    for (int i = 0; i < stackCount && stacksPrinted < 200; ++i, ++stacksPrinted) {
        std::fprintf(stderr, "---- allocation in frame %d:\n", frame);
        std::fflush(stderr);
        backtrace_symbols_fd(stacks[i], depths[i], 2);
    }
}

void* allocate(std::size_t size) {
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    noteAllocation();
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kLevel = 34;
constexpr std::uint64_t kSeed = 20240607;
// Frames of play before counting: long enough for the effect pools (10 each, grown by one when dry)
// to reach what level 34 keeps in flight, about 25 of each. How soon they get there depends on how
// the player's slashes bunch up, so a frame in which one still grows (a new most in flight) is
// counted apart, not as steady play.
constexpr int kWarmUpFrames = 1500;
constexpr int kMeasuredFrames = 600;
constexpr int kFrameLimit = 20000;  // everything, set-ups and endings included

struct Count {
    int measured = 0, skipped = 0, slashFrames = 0;
    long steady = 0, withSlash = 0, slashes = 0;
    int growthFrames = 0;
    long growth = 0;  // allocations in frames where an effect pool grew
    long total() const { return steady + withSlash; }
};

/// Effect objects and slash copies made so far, in play or put away.
std::size_t effects(played::PlayedScene& scene) {
    const PoolSystem* pool = scene.pool();
    const PlayerManager* runner = scene.world().findObjectOfType<PlayerManager>();
    return (pool ? pool->particles.size() + pool->waves.size() : 0) + (runner ? runner->slashes.size() : 0);
}

Count play(bool where) {
    played::PlayedScene scene(kLevel, kSeed, true);
    const auto& events = scene.events();

    Count count;
    int warm = 0;
    for (int frames = 1; count.measured < kMeasuredFrames && frames <= kFrameLimit; ++frames) {
        scene.playerTurn();
        const bool wasInPlay = events.inPlay;
        const long slashesBefore = events.slashes;
        const long winsBefore = events.wins;
        stackCount = 0;
        recordStacks = where;
        const long before = allocations;
        const std::size_t effectsBefore = effects(scene);
        counting = true;
        scene.worldFrame();
        counting = false;
        recordStacks = false;
        const long made = allocations - before;
        // A won attempt goes on to the next level; set the last level back by one, as the
        // previous-level button would, so that the next attempt is level 34 again.
        if (events.wins != winsBefore && events.level == kLevel) Util::SetLastLevelPlayed(kLevel - 1);

        if (!wasInPlay || !events.inPlay || events.level != kLevel) {
            ++count.skipped;
            continue;
        }
        if (warm < kWarmUpFrames) {
            ++warm;
            continue;
        }
        ++count.measured;
        if (effects(scene) > effectsBefore) {
            ++count.growthFrames;
            count.growth += made;
        } else if (events.slashes != slashesBefore) {
            ++count.slashFrames;
            count.withSlash += made;
            count.slashes += events.slashes - slashesBefore;
        } else {
            count.steady += made;
        }
        if (made > 0) printStacks(frames);
    }
    return count;
}

void report(const char* run, const Count& c) {
    std::printf(
        "%s: %ld allocations in %d frames of play on level %d: %ld in the %d frames without a slash, %ld in the %d "
        "with one (%ld squares slashed); %ld more in %d frames where an effect pool grew\n",
        run, c.total(), c.measured, kLevel, c.steady, c.measured - c.slashFrames - c.growthFrames, c.withSlash,
        c.slashFrames, c.slashes, c.growth, c.growthFrames);
}

struct Endings {
    int rounds = 0, measuredRounds = 0, frames = 0;
    int failures = 0, prompts = 0, cards = 0;  // in the measured rounds
    long allocations = 0;
};

/// One frame of the second run, counted when `counted`.
long countedFrame(played::PlayedScene& scene, bool counted, bool where, bool playerPlays, int frame) {
    if (playerPlays) scene.playerTurn();
    stackCount = 0;
    recordStacks = where && counted;
    const long before = allocations;
    counting = counted;
    scene.worldFrame();
    counting = false;
    recordStacks = false;
    const long made = allocations - before;
    if (made > 0) printStacks(frame);
    return made;
}

Endings playEndings(bool where) {
    constexpr int kRounds = 4, kWarmUpRounds = 1;
    constexpr int kPlayFrames = 240;  // of play before the finger goes down, and after the ending
    played::PlayedScene scene(kLevel, kSeed, true);
    engine::World& world = scene.world();
    engine::LocalAds ads(world);
    scene.context().ads = &ads;
    const auto& events = scene.events();
    const engine::Vec2 centre{540, 960};
    constexpr int kFinger = 0;  // the built-in player's is another

    Endings e;
    int frame = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool counted = round >= kWarmUpRounds;
        long made = 0;
        auto run = [&](bool playerPlays) {
            ++frame;
            if (counted) ++e.frames;
            made += countedFrame(scene, counted, where, playerPlays, frame);
        };
        // Into play, and on while the attempt lasts.
        int played = 0;
        for (int i = 0; i < 20000 && played < kPlayFrames; ++i) {
            run(true);
            played = events.inPlay ? played + 1 : 0;
        }
        if (!events.inPlay) break;

        const auto* rate = world.findObjectOfType<RateUsManager>();
        const auto* canvas = world.findObjectOfType<CanvasManager>();
        if (!rate || !canvas) break;
        Util::SetNumberOfLevelPLayed(rate->NumberOfLevelPlayedToShowRateUs);
        Util::Store().setInt(CanvasManager::GAMEOVER_COUNT, canvas->numberOfPlayToShowInterstitial);
        const long failuresBefore = events.failures, endsBefore = events.attemptsEnded;
        world.input().touchBegan(kFinger, centre);
        for (int i = 0; i < 6000 && events.attemptsEnded == endsBefore; ++i) run(false);
        world.input().touchEnded(kFinger, centre);
        if (events.attemptsEnded == endsBefore) break;
        const bool failed = events.failures != failuresBefore;  // else the held finger won the level

        bool prompt = false, card = false;
        int inPlay = 0;
        for (int i = 0; i < 20000 && inPlay < kPlayFrames; ++i) {
            run(true);
            prompt = prompt || (rate->popupCanvasGroup && rate->popupCanvasGroup->gameObject().activeInHierarchy());
            card = card || ads.cardUp();
            inPlay = events.inPlay ? inPlay + 1 : 0;
        }
        ++e.rounds;
        if (!counted) continue;
        ++e.measuredRounds;
        e.allocations += made;
        e.failures += failed ? 1 : 0;
        e.prompts += prompt ? 1 : 0;
        e.cards += card ? 1 : 0;
    }
    scene.context().ads = nullptr;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    const bool where = argc > 1 && std::strcmp(argv[1], "--where") == 0;
    {
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder now, not inside a counted frame
    }
    const Count game = play(where);
    const Endings endings = playEndings(where);
    report("as played", game);
    std::printf(
        "endings: %ld allocations in %d frames of %d rounds after the warm-up, ending in a failure (%d) or a win "
        "(%d), with the rate prompt (%d) and an advert card (%d), then play again\n",
        endings.allocations, endings.frames, endings.measuredRounds, endings.failures,
        endings.measuredRounds - endings.failures, endings.prompts, endings.cards);
    std::printf(
        "figures allocations_as_played=%ld allocations_in_slash_frames=%ld slashes=%ld measured_frames=%d "
        "allocations_in_pool_growth=%ld allocations_in_endings=%ld ending_frames=%d\n",
        game.total(), game.withSlash, game.slashes, game.measured, game.growth, endings.allocations, endings.frames);
    if (game.measured < kMeasuredFrames) {
        std::printf("too few frames of play on level %d within %d frames\n", kLevel, kFrameLimit);
        return 1;
    }
    const int wanted = endings.measuredRounds;
    if (wanted < 3 || endings.failures < 1 || endings.prompts != wanted || endings.cards != wanted) {
        std::printf("the endings did not all show a failure, the rate prompt and a card\n");
        return 1;
    }
    return game.total() == 0 && endings.allocations == 0 ? 0 : 1;
}
