#include "app/Autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <tuple>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Shapes.h"
#include "engine/platform/LocalAds.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"
#include "game/PoolSystem.h"
#include "ui/RateUsManager.h"

namespace {

using engine::Vec2;

// Frame ends looked at: this frame's (step 0) and the next kHorizon ones, 0.6 s at 60 Hz. Four
// full rises long: time enough to get out of the way of anything the forecast sees coming.
constexpr int kHorizon = 36;
constexpr int kSteps = kHorizon + 1;
constexpr int kNever = kSteps;

// Frames from now at which a plan may press or lift: every frame close by, where the timing of
// a slash is decided, coarser further out, where the forecast is rougher anyway.
constexpr int kEventFrames[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 20, 24, 28, 32, 36};
constexpr int kEventChoices = static_cast<int>(std::size(kEventFrames));

// Room for error near a dark square: a little on the runner's radius (its own motion is known
// exactly) and more on the ring's angle, whose forecast grows rougher further ahead (degrees,
// from now to the end of the horizon). A light square counts as hit only with some overlap to
// spare, so that a planned slash lands.
constexpr float kDarkMargin = 0.08f;
constexpr double kRingDoubtNear = 0.2, kRingDoubtFar = 1.7;
constexpr float kLightMargin = 0.15f;

// A light square out of reach within those margins for this long (scaled seconds) is tried
// without them; one still out of reach after kGiveUpSeconds is gone for regardless of the dark
// squares, so that the failure brings a fresh layout rather than an endless wait.
constexpr double kBoldSeconds = 15;
constexpr double kGiveUpSeconds = 45;

// The lap turns at a steady 72 degrees a second (a full turn in 5 s) and reverses where each lap
// starts, at the pivot's zero angle.
constexpr double kLapSpeed = 72;
constexpr double kLapTurnTolerance = 1e-3;  // degrees

// The ring's curves change speed smoothly, except where one turning step hands over to the
// next; a larger change of speed between two frames is such a hand-over, not an acceleration to
// carry forward.
constexpr double kMaxRingAcceleration = 400;  // degrees per second squared

// Heights are searched in steps of 0.1 units, then the edges of each stretch of contact refined
// by halving, to about 0.002 units.
constexpr float kHeightStep = 0.1f;
constexpr int kEdgeHalvings = 6;

// A runner found more than this far from where its rise or fall should have taken it was moved
// by the game itself.
constexpr double kOffCourse = 0.01;

double wrap180(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

Vec2 rotated(Vec2 v, double degrees) {
    const double r = degrees * (3.14159265358979323846 / 180.0);
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

/// The lap angle (degrees in [0, 360)) after `seconds` more of the lap, moving in direction
/// `dir` (+1, -1, or 0 while the lap stands still), reversing at zero.
double lapAngleAfter(double angle, int dir, double seconds) {
    if (dir == 0) return angle;
    // At zero itself the runner is at a turning point, approached from either side.
    if (dir > 0 && (angle < kLapTurnTolerance || angle > 360 - kLapTurnTolerance)) angle = 360;
    if (dir < 0 && angle > 360 - kLapTurnTolerance) angle = 0;
    double a = angle + dir * kLapSpeed * seconds;
    if (a > 360) a = 720 - a;
    if (a < 0) a = -a;
    return a;
}

/// A stretch of heights (the runner's local Y) at which the runner's collider meets a square.
struct Contact {
    float lo, hi;
    int square;  // index into the frame's square list
};

/// Heights in [yLo, yHi] at which a circle of radius r centred at origin + up * y overlaps the box:
/// one stretch at most, the box being convex. False when there is none.
bool contactHeights(const engine::WorldShape& box, float halfDiagonal, Vec2 origin, Vec2 up, float r, float yLo,
                    float yHi, float& lo, float& hi) {
    // Too far from the runner's path at any height.
    const float reach = halfDiagonal + r;
    const float along = dot(box.center - origin, up);
    const Vec2 nearest = origin + up * std::clamp(along, yLo, yHi);
    if ((box.center - nearest).length() > reach) return false;
    yLo = std::max(yLo, along - reach);
    yHi = std::min(yHi, along + reach);

    const auto touches = [&](float y) { return engine::overlaps(engine::WorldShape::circle(origin + up * y, r), box); };
    const int samples = std::max(1, static_cast<int>(std::ceil((yHi - yLo) / kHeightStep)));
    const float step = (yHi - yLo) / static_cast<float>(samples);
    int first = -1, last = -1;
    for (int i = 0; i <= samples; ++i) {
        if (touches(yLo + step * static_cast<float>(i))) {
            if (first < 0) first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    }
    if (first < 0) return false;
    const auto edge = [&](float inside, float outside) {
        for (int k = 0; k < kEdgeHalvings; ++k) {
            const float mid = (inside + outside) / 2;
            (touches(mid) ? inside : outside) = mid;
        }
        return inside;
    };
    lo = first == 0 ? yLo : edge(yLo + step * static_cast<float>(first), yLo + step * static_cast<float>(first - 1));
    hi = last == samples ? yHi : edge(yLo + step * static_cast<float>(last), yLo + step * static_cast<float>(last + 1));
    return true;
}

/// One square in play, as the player saw it this frame.
struct Square {
    engine::WorldShape box;  // its collider's corners and centre, relative to the ring's pivot
    float halfDiagonal = 0;
    bool dark = false;
};

std::vector<Square> readSquares(const PoolSystem& pool, Vec2 ringAt) {
    std::vector<Square> out;
    for (const auto& ref : pool.squares) {
        const DotManager* s = ref.get();
        if (!s || !s->isEnable || !s->gameObject().activeInHierarchy()) continue;
        const auto* box = s->gameObject().getComponent<engine::BoxCollider2D>();
        if (!box || !box->isActiveAndEnabled()) continue;
        Square sq{box->worldShape(), 0, s->isBlack()};
        sq.box.center = sq.box.center - ringAt;
        for (Vec2& c : sq.box.corners) {
            c = c - ringAt;
            sq.halfDiagonal = std::max(sq.halfDiagonal, (c - sq.box.center).length());
        }
        out.push_back(sq);
    }
    return out;
}

/// What a forecast starts from. The runner's collider at height y sits `sideways` across its
/// path and `above` the runner's root, on the pivot's ray turned by the lap angle.
struct Sight {
    Vec2 pivot, ringAt;
    float sideways = 0, above = 0, radius = 0;
    double lapAngle = 0;
    int lapDirection = 0;
    double ringSpeed = 0, ringAcceleration = 0;
    double dt = 0;      // scaled seconds per frame
    float yLo = 0, yHi = 0;  // the heights the runner can be at
};

/// For each frame end ahead, the heights at which the runner would touch each square.
struct Forecast {
    std::array<std::vector<Contact>, kSteps> dark, light;
    int lightsLeft = 0;
};

/// How boldly to forecast: with margins around dark squares, without, or with no fear of them.
enum class Care { Careful, Bold, Reckless };

Forecast forecast(const std::vector<Square>& squares, const Sight& s, Care care) {
    Forecast f;
    for (const Square& sq : squares)
        if (!sq.dark) ++f.lightsLeft;
    for (int j = 0; j < kSteps; ++j) {
        const double ahead = s.dt * (j + 1);
        const double lapThen = lapAngleAfter(s.lapAngle, s.lapDirection, ahead);
        const double turn = s.ringSpeed * ahead + s.ringAcceleration * ahead * ahead / 2;
        const double farness = static_cast<double>(j + 1) / kSteps;
        const double doubt =
            care == Care::Careful ? kRingDoubtNear + (kRingDoubtFar - kRingDoubtNear) * farness * farness : 0;
        const Vec2 up = rotated({0, 1}, lapThen);
        const Vec2 origin = s.pivot + rotated({s.sideways, s.above}, lapThen);
        for (int k = 0; k < static_cast<int>(squares.size()); ++k) {
            const Square& sq = squares[static_cast<std::size_t>(k)];
            if (sq.dark && care == Care::Reckless) continue;
            const float r = s.radius + (sq.dark ? (care == Care::Careful ? kDarkMargin : 0) : -kLightMargin);
            // A dark square is feared over the whole spread of angles the ring may have reached.
            const int spreads = sq.dark && doubt > 0 ? 3 : 1;
            const double spread[3] = {0, -doubt, doubt};
            bool any = false;
            float lo = 0, hi = 0;
            for (int i = 0; i < spreads; ++i) {
                engine::WorldShape box = sq.box;
                box.center = s.ringAt + rotated(box.center, turn + spread[i]);
                for (Vec2& c : box.corners) c = s.ringAt + rotated(c, turn + spread[i]);
                float l = 0, h = 0;
                if (!contactHeights(box, sq.halfDiagonal, origin, up, r, s.yLo, s.yHi, l, h)) continue;
                lo = any ? std::min(lo, l) : l;
                hi = any ? std::max(hi, h) : h;
                any = true;
            }
            if (any) (sq.dark ? f.dark : f.light)[static_cast<std::size_t>(j)].push_back({lo, hi, k});
        }
    }
    return f;
}

/// Up to three touches at kEventFrames indices, alternating, the first one a lift when the
/// finger is down and a press when it is up.
struct Plan {
    int count = 0;
    int frame[3] = {0, 0, 0};
};

struct Outcome {
    int darkAt = kNever;   // first frame end touching a dark square
    int lightAt = kNever;  // first slash
    int lightsHit = 0;
    bool wins = false;  // slashes the last light square before touching a dark one
    bool safe() const { return darkAt == kNever || wins; }
};

/// Smaller is better: safe before unsafe, then the latest contact with a dark square, the
/// soonest slash, the most slashes, the fewest touches, the soonest first touch.
auto rank(const Plan& p, const Outcome& o) {
    return std::make_tuple(o.safe() ? 0 : 1, o.safe() ? 0 : -o.darkAt, o.lightAt, -o.lightsHit, p.count,
                           p.count > 0 ? p.frame[0] : 0);
}

/// Plays plans out against a forecast, on the game's law of the rise and fall.
class Planner {
public:
    Planner(const Forecast& f, std::size_t squareCount, double floorY, double borderY, double fullRise)
        : forecast_(f), insideAt_(squareCount), slashed_(squareCount), floorY_(floorY), borderY_(borderY),
          fullRise_(fullRise) {}

    /// The game's rise (pressed) or fall started at `start` from height `from`: its length in time
    /// is in proportion to the distance left.
    Autoplay::Rise riseFrom(bool pressed, double from, double start) const {
        const double target = pressed ? borderY_ : floorY_;
        return {from, target, start, std::fabs(from - target) / (borderY_ - floorY_) * fullRise_};
    }

    /// The plan's outcome, from the finger's state (`held`) and the rise in flight at `now`,
    /// `height` being the runner's height now, frames of dt ahead.
    Outcome play(const Plan& plan, bool held, const Autoplay::Rise& current, double height, double now, double dt) {
        Outcome out;
        std::fill(insideAt_.begin(), insideAt_.end(), -2);
        std::fill(slashed_.begin(), slashed_.end(), 0);
        Autoplay::Rise rise = current;
        bool pressed = held;
        int next = 0;
        double previous = height;
        for (int j = 0; j < kSteps; ++j) {
            const double at = now + dt * (j + 1);
            if (next < plan.count && kEventFrames[plan.frame[next]] == j) {
                pressed = !pressed;
                // The game reads the height the last frame left; its tween first moves at the next frame.
                rise = riseFrom(pressed, previous, at);
                ++next;
            }
            const double h = rise.at(at);
            previous = h;
            for (const Contact& c : forecast_.light[static_cast<std::size_t>(j)]) {
                const auto k = static_cast<std::size_t>(c.square);
                if (slashed_[k] || h < c.lo || h > c.hi) continue;
                // Two frame ends in a row: at least one of them falls on a physics step.
                if (insideAt_[k] == j - 1) {
                    slashed_[k] = 1;
                    ++out.lightsHit;
                    out.lightAt = std::min(out.lightAt, j);
                    if (out.lightsHit == forecast_.lightsLeft) out.wins = true;
                }
                insideAt_[k] = j;
            }
            if (out.wins) return out;
            for (const Contact& c : forecast_.dark[static_cast<std::size_t>(j)])
                if (h >= c.lo && h <= c.hi) {
                    out.darkAt = j;
                    return out;
                }
        }
        return out;
    }

private:
    const Forecast& forecast_;
    std::vector<int> insideAt_;  // per square, the last frame end inside its contact heights
    std::vector<char> slashed_;
    double floorY_, borderY_, fullRise_;
};

}  // namespace

double Autoplay::Rise::at(double t) const {
    if (t <= start) return from;
    if (duration <= 0 || t >= start + duration) return to;
    const double u = (t - start) / duration;
    return from + (to - from) * u * (2 - u);  // OutQuad, the tweens' default curve
}

Autoplay::Autoplay(engine::World& world) : world_(world) {}

bool Autoplay::dismissScreens(double realTime) {
    const engine::Button* target = nullptr;
    bool later = false;
    if (const RateUsManager* rate = world_.findObjectOfType<RateUsManager>()) {
        const bool shown = rate->popupCanvasGroup && rate->popupCanvasGroup->gameObject().activeInHierarchy();
        // A second tap during the closing fade would run the choice, and the fade, again.
        if (!shown) {
            popupTapped_ = false;
        } else if (!popupTapped_ && rate->listenersAttached() && rate->btnLater) {
            target = rate->btnLater.get();
            later = true;
        }
    }
    if (engine::Button* card = engine::LocalAds::cardButtonIn(world_)) {
        if (card_.get() != card) {
            card_ = card;
            cardSeenAt_ = realTime;
        } else if (!target && realTime - cardSeenAt_ >= kCardPatience - 1e-9) {
            target = card;
        }
    }
    if (!target) return false;

    engine::Input& input = world_.input();
    for (int i = 0; i < input.touchCount(); ++i) {
        const engine::Touch& t = input.touch(i);
        if (t.fingerId == kFinger && t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) {
            input.touchEnded(kFinger, t.position);  // the tap comes with the next frame
            ++touches_;
            return true;
        }
    }
    engine::UiFrame frame;
    if (!engine::resolveUiFrame(target->gameObject(), input.screenWidth(), input.screenHeight(), frame)) return false;
    input.touchBegan(kFinger, frame.screenRect().centre());
    ++touches_;
    if (later) popupTapped_ = true;
    return true;
}

bool Autoplay::findScene() {
    const auto found = [this] {
        return game_ && pool_ && runner_ && runnerCollider_ && game_->rotatePlayer && game_->obstaclesParent;
    };
    if (found()) return true;
    frames_ = 0;
    game_ = world_.findObjectOfType<GameManager>();
    pool_ = world_.findObjectOfType<PoolSystem>();
    // The runner's root is the parent of its body; its collider is the one the body switches.
    runner_.reset();
    runnerCollider_.reset();
    if (GuyAnim* body = world_.findObjectOfType<GuyAnim>()) {
        runner_ = body->transform().parent();
        runnerCollider_ = body->m_collider;
    }
    return found();
}

Autoplay::Motion Autoplay::track(double now, double lapAngle, double ringAngle) {
    Motion m;
    if (frames_ >= 1 && now > lastTime_) {
        const double h1 = now - lastTime_;
        const double lapStep = wrap180(lapAngle - lapAngle_[0]);
        if (std::fabs(lapStep) > 1e-4) m.lapDirection = lapStep > 0 ? 1 : -1;
        m.ringSpeed = wrap180(ringAngle - ringAngle_[0]) / h1;
        if (frames_ >= 2 && frameSeconds_[0] > 0) {
            const double earlier = wrap180(ringAngle_[0] - ringAngle_[1]) / frameSeconds_[0];
            const double a = (m.ringSpeed - earlier) / ((h1 + frameSeconds_[0]) / 2);
            if (std::fabs(a) <= kMaxRingAcceleration) {
                m.ringAcceleration = a;
                m.ringSpeed += a * h1 / 2;  // from the last frame's mean speed to the speed now
            }
        }
    }
    if (now > lastTime_ || frames_ == 0) {
        frameSeconds_[1] = frameSeconds_[0];
        frameSeconds_[0] = frames_ >= 1 ? now - lastTime_ : 0;
        lapAngle_[1] = lapAngle_[0];
        ringAngle_[1] = ringAngle_[0];
        lapAngle_[0] = lapAngle;
        ringAngle_[0] = ringAngle;
        lastTime_ = now;
        frames_ = std::min(frames_ + 1, 2);
    }
    return m;
}

void Autoplay::beforeFrame(double realTime) {
    engine::Input& input = world_.input();
    const engine::Time& clock = world_.time();
    const double now = clock.scaledTime();
    const double dt = (realTime - clock.realTime()) * clock.timeScale();
    if (dismissScreens(realTime)) return;
    // Nothing moves while game time stands still (an advert, the rate prompt).
    if (!findScene() || dt <= 0) return;

    const GameManager& game = *game_;
    const engine::Transform& pivot = *game.rotatePlayer;
    const engine::Transform& ring = *game.obstaclesParent;
    const double floorY = game.floorPosition, borderY = game.positionTouchBorder;
    // Before the first set-up the ring has no radius yet: nothing to play.
    if (borderY - floorY < 0.5) return;

    // ---- What the scene shows now ----
    const double y = runner_->localPosition().y;
    const double lapAngle = pivot.eulerAngles().z;
    const Motion motion = track(now, lapAngle, ring.eulerAngles().z);
    if (std::fabs(rise_.at(now) - y) > kOffCourse) rise_ = {y, y, now, 0};
    bool held = false;
    for (int i = 0; i < input.touchCount(); ++i) {
        const engine::Touch& t = input.touch(i);
        if (t.fingerId == kFinger && t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled)
            held = true;
    }

    Sight sight;
    const engine::WorldShape collider = runnerCollider_->worldShape();
    sight.pivot = pivot.position().xy();
    const Vec2 local = rotated(collider.center - sight.pivot, -pivot.rotation());
    sight.sideways = local.x;
    sight.above = local.y - static_cast<float>(y);
    sight.radius = collider.radius;
    sight.ringAt = ring.position().xy();
    sight.lapAngle = lapAngle;
    sight.lapDirection = motion.lapDirection;
    sight.ringSpeed = motion.ringSpeed;
    sight.ringAcceleration = motion.ringAcceleration;
    sight.dt = dt;
    sight.yLo = static_cast<float>(floorY) - 0.01f;
    sight.yHi = static_cast<float>(borderY) + 0.01f;
    const std::vector<Square> squares = readSquares(*pool_, sight.ringAt);

    // How long the light squares have been out of reach: since the last slash or new layout.
    int lightsLeft = 0;
    for (const Square& sq : squares)
        if (!sq.dark) ++lightsLeft;
    if (lightsLeft != lightsLeft_) {
        lightsLeft_ = lightsLeft;
        progressAt_ = now;
    }
    const double waited = now - progressAt_;
    const Care care = waited < kBoldSeconds ? Care::Careful : waited < kGiveUpSeconds ? Care::Bold : Care::Reckless;

    // ---- Forecast, and the best plan against it ----
    const Forecast f = forecast(squares, sight, care);
    Planner planner(f, squares.size(), floorY, borderY, game.waitTime);
    Plan best;
    Outcome bestOutcome = planner.play(best, held, rise_, y, now, dt);
    const auto consider = [&](const Plan& p) {
        const Outcome o = planner.play(p, held, rise_, y, now, dt);
        if (rank(p, o) < rank(best, bestOutcome)) {
            best = p;
            bestOutcome = o;
        }
    };
    for (int a = 0; a < kEventChoices; ++a) {
        consider({1, {a, 0, 0}});
        for (int b = a + 1; b < kEventChoices; ++b) {
            consider({2, {a, b, 0}});
            for (int c = b + 1; c < kEventChoices; ++c) consider({3, {a, b, c}});
        }
    }

    // ---- The plan's first touch, when it is due now ----
    if (best.count == 0 || kEventFrames[best.frame[0]] != 0) return;
    const Vec2 centre(static_cast<float>(input.screenWidth()) / 2, static_cast<float>(input.screenHeight()) / 2);
    if (held) input.touchEnded(kFinger, centre);
    else input.touchBegan(kFinger, centre);
    ++touches_;
    rise_ = planner.riseFrom(!held, y, now + dt);
}
