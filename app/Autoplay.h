#pragma once
// The built-in player (--autoplay). It looks at the scene (the runner's height and lap angle, the
// ring's angle, the squares in play and their colours), guesses where they will all be over the
// next 0.6 s, and weighs the plans of up to three presses and lifts of one finger in that time
// (depth first over the touch times, dropping plans that can no longer beat the best so far). It
// keeps the one that slashes a light square soonest without coming near a dark one (or, when none
// is safe, the one that stays clear longest) and carries it out, touch by touch. It looks again
// every few frames (keeping the plan without a search while it still slashes when it said it
// would), and at once when the scene leaves what the forecast said: a square gone or added, the
// runner moved by the game, the ring's speed off its forecast, the finger lifted by something else.
//
// It plays only through touches written into world.input() at the centre of the screen (on the
// phone path, which the run loop switches on); it reads the scene and never writes to it, calls
// no game operation, and uses no random draw, so a run under --seed repeats exactly. The game
// never calls it and never needs it.
//
// Two screens stop play until a button is pressed, and it presses them like a player, with a tap
// at the button's place on the screen (a press, and a frame later the release at the same place:
// a click whether buttons act on press or on release), and only where that button is the
// frontmost thing under the finger: the close or skip button of an advert stand-in card that has
// been up for kCardPatience seconds of real time, and, once no card lies over it, the rate
// popup's "later", once per opening and only once its buttons act. It never chooses anything
// else (no link is opened, "never" is never stored), and makes no play touch while either screen
// is up, even when game time runs behind it.
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Button;
class World;
class Transform;
class Collider2D;
}  // namespace engine

class GameManager;
class PoolSystem;
class RateUsManager;

class Autoplay {
public:
    explicit Autoplay(engine::World& world);
    ~Autoplay();
    Autoplay(Autoplay&&) noexcept;

    /// Called before every frame with the real time that frame ends at (seconds since start);
    /// writes at most one touch (a press or a lift of the player's finger) into world.input().
    void beforeFrame(double realTime);

    /// Presses and lifts written so far.
    std::int64_t touchesWritten() const { return touches_; }

    /// Measures the timing window of every touch it makes that leads to a slash: the span of
    /// press (or lift) times, in whole frames, at which that touch would still have slashed a
    /// light square after it and touched no dark one, on the forecast of the look that planned it
    /// (the earliest look at it that sees the window's start, when one does). Off by default: it
    /// plays each plan out again at every frame around its first touch.
    void measureWindows(bool on) { measuring_ = on; }
    /// The narrowest window (milliseconds of real time) of the touches made since the last
    /// restartWindows(); infinity when none was measured.
    double narrowestWindowMs() const { return narrowestMs_; }
    void restartWindows() { narrowestMs_ = std::numeric_limits<double>::infinity(); }

    /// The finger the player uses; a script's fingers count up from 0.
    static constexpr int kFinger = 9;
    /// Real seconds an advert card may stay up before the player closes it.
    static constexpr double kCardPatience = 1;

    /// The runner's rise or fall as the player reckons it, on scaled time: the game's tween of
    /// the runner's local Y, OutQuad from `from` at `start` to `to` over `duration`.
    struct Rise {
        double from = 0, to = 0, start = 0, duration = 0;
        double at(double t) const;
    };

private:
    /// Angular motion read off the last frames: the lap's direction (+1, -1, 0 standing still),
    /// the ring's speed (degrees per second) and acceleration (degrees per second squared).
    struct Motion {
        int lapDirection = 0;
        double ringSpeed = 0, ringAcceleration = 0;
    };

    /// Finds the runner, the ring and the pool again after a scene load; false while any is missing.
    bool findScene();
    /// Taps the button of a screen that stops play (a press, then a release at the same place
    /// the next frame), lifting a held finger first; true when it wrote a touch this frame.
    /// screenUp tells whether such a screen is up.
    bool dismissScreens(double realTime, bool& screenUp);
    /// Takes in this frame's angles and tells how they are moving.
    Motion track(double now, double lapAngle, double ringAngle);

    // One frame of play: what the player sees, whether the last plan still holds, the search.
    struct Observation;
    /// Reads the scene at scaled time `now`, the coming frame `dt` long; false when there is
    /// nothing to play.
    bool observe(double now, double dt, Observation& seen);
    /// Whether the scene has left what the last think's forecast said (or there was none): a
    /// square gone or added, the runner moved, the finger or the care changed, the lap turned,
    /// the ring's speed off its forecast.
    bool offForecast(const Observation& seen) const;
    /// Forecasts from what is seen and settles the plan to carry out: the last one when the scene
    /// has not `changed` and it still slashes when it said it would, else the best a search finds.
    void think(const Observation& seen, bool changed);
    /// Makes the plan's next touch when it is due at this frame.
    void touchFromPlan(const Observation& seen);

    // What one think works on, kept from frame to frame so that thinking allocates nothing.
    struct Scratch;

    engine::World& world_;
    std::unique_ptr<Scratch> scratch_;
    engine::Ref<GameManager> game_;
    engine::Ref<PoolSystem> pool_;
    engine::Ref<engine::Transform> runner_;  // the runner's root, moved along the pivot's local Y
    engine::Ref<engine::Collider2D> runnerCollider_;

    // The rise or fall the player last started; replaced by "standing still where it is" whenever
    // the runner turns up elsewhere (a new attempt, a failure, a win sinking it).
    Rise rise_;

    // The last two frames' angles (degrees, as Euler angles) and scaled durations; frames_ counts
    // how many of them are valid.
    double lapAngle_[2] = {0, 0};
    double ringAngle_[2] = {0, 0};
    double frameSeconds_[2] = {0, 0};
    int frames_ = 0;
    double lastTime_ = 0;

    // The light squares left at the last frame, and since when (scaled seconds).
    int lightsLeft_ = -1;
    double progressAt_ = 0;

    std::int64_t touches_ = 0;

    // The last think: until which frame its plan holds (frames of play counted by frame_), when it
    // was (scaled seconds), what the scene showed then, so that a change shows it stale, and the
    // frames of the plan's touches with the next one to make.
    struct Thought {
        bool valid = false;
        std::int64_t until = 0;
        double at = 0;
        bool held = false;
        int inPlay = 0, lightsLeft = 0, care = 0, lapDirection = 0;
        double ringSpeed = 0, ringAcceleration = 0;
        int count = 0, next = 0;
        std::int64_t touchAt[3] = {0, 0, 0};
        std::int64_t slashAt = -1;  // the frame of the plan's first slash, -1 for none
    };
    Thought thought_;
    std::int64_t frame_ = 0;

    // The rate popup's manager; its "later" was tapped since the popup was last hidden; the
    // advert card's button seen, and since when (real seconds); when to look for them again.
    // The timing window of the plan's first touch, due at frame `at`, measured by the last look
    // that planned it (frames 0: none), and the narrowest of the touches made.
    struct TouchWindow {
        std::int64_t at = -1;
        int frames = 0;
        bool fromNow = false;
        double ms = 0;
    };
    bool measuring_ = false;
    TouchWindow window_;
    double narrowestMs_ = std::numeric_limits<double>::infinity();

    engine::Ref<RateUsManager> rate_;
    bool popupTapped_ = false;
    // A tap's press is down at tapAt_ and its release is due.
    bool tapping_ = false;
    engine::Vec2 tapAt_;
    engine::Ref<engine::Button> card_;
    double cardSeenAt_ = 0;
    double nextLook_ = 0;
    static constexpr double kLookEvery = 0.1;  // real seconds
};
