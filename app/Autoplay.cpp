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
#include "game/SceneGeometry.h"
#include "ui/ButtonStart.h"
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

// Distances worked out along two ways agree to well within this (units).
constexpr float kRoundingSlack = 1e-3f;

// A light square out of reach within those margins for this long (scaled seconds) is tried
// without them; one still out of reach after kGiveUpSeconds is gone for regardless of the dark
// squares, so that the failure brings a fresh layout rather than an endless wait.
constexpr double kBoldSeconds = 15;
constexpr double kGiveUpSeconds = 45;

// The lap turns at a steady speed (degrees a second) and reverses where each lap starts, at the
// pivot's zero angle.
constexpr double kLapSpeed = 360.0 / SceneGeometry::kLapSeconds;
constexpr double kLapTurnTolerance = 1e-3;  // degrees

// The ring's curves change speed smoothly, except where one turning step hands over to the
// next; a larger change of speed between two frames is such a hand-over, not an acceleration to
// carry forward.
constexpr double kMaxRingAcceleration = 400;  // degrees per second squared

// A plan is carried on, its touches included, for this many frames (twice that while nothing
// light is in sight), and only while the ring's speed stays within kSpeedDrift (degrees per
// second) of what the forecast had it at.
constexpr int kThinkEvery = 6;
constexpr int kThinkEveryIdle = 12;
constexpr double kSpeedDrift = 2;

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

/// The square of a point's distance from the runner's path (origin + up * y for y in [yLo, yHi]).
float pathDistance2(Vec2 point, Vec2 origin, Vec2 up, float yLo, float yHi) {
    const Vec2 d = point - origin;
    const Vec2 off = d - up * std::clamp(dot(d, up), yLo, yHi);
    return dot(off, off);
}

/// A point more than `reach` away from the runner's path.
bool farFromPath(Vec2 point, float reach, Vec2 origin, Vec2 up, float yLo, float yHi) {
    return pathDistance2(point, origin, up, yLo, yHi) > reach * reach;
}

/// Heights in [yLo, yHi] at which a circle of radius r centred at origin + up * y overlaps the box
/// (touching counts, as in the physics): one stretch at most, the box being convex. The box grown
/// by r is the box itself, a strip of width r outside each side and a disc at each corner; the
/// stretch is the union of the path's stretches through those. False when there is none. Worth
/// asking only of a box whose centre is within its half diagonal and r of the path.
bool contactHeights(const engine::WorldShape& box, Vec2 origin, Vec2 up, float r, float yLo, float yHi, float& lo,
                    float& hi) {
    double from = yHi, to = yLo;  // empty so far
    const double ox = origin.x, oy = origin.y, ux = up.x, uy = up.y;
    const auto take = [&](double a, double b) {
        if (a > b) return;
        from = std::min(from, a);
        to = std::max(to, b);
    };
    // The heights where n . (path(y) - p) <= c, narrowing [a, b]: `rate` is n . up, `inverse` its
    // reciprocal and `at0` the value n . (origin - p) at height 0.
    const auto within = [](double rate, double inverse, double at0, double c, double& a, double& b) {
        if (std::fabs(rate) < 1e-12) {
            if (at0 > c) b = a - 1;
            return;
        }
        const double y = (c - at0) * inverse;
        if (rate > 0)
            b = std::min(b, y);
        else
            a = std::max(a, y);
    };
    // The corners in double, the first again after the last: each side runs from x[i] to x[i + 1].
    double x[5], y[5];
    for (int i = 0; i < 4; ++i) {
        x[i] = box.corners[i].x;
        y[i] = box.corners[i].y;
    }
    x[4] = x[0];
    y[4] = y[0];
    double area = 0;
    for (int i = 0; i < 4; ++i) area += x[i] * y[i + 1] - x[i + 1] * y[i];
    const double turn = area < 0 ? -1 : 1;  // outward normals for either winding
    const double r2 = static_cast<double>(r) * r;
    double ia = yLo, ib = yHi;  // the box itself
    for (int i = 0; i < 4; ++i) {
        const double ex = x[i + 1] - x[i], ey = y[i + 1] - y[i];
        const double len = std::sqrt(ex * ex + ey * ey);
        // The disc at the corner.
        const double dx = x[i] - ox, dy = y[i] - oy;
        const double along = dx * ux + dy * uy, across2 = dx * dx + dy * dy - along * along;
        if (across2 <= r2) {
            const double half = std::sqrt(r2 - across2);
            take(std::max<double>(yLo, along - half), std::min<double>(yHi, along + half));
        }
        if (len <= 0) continue;
        // The side's outward normal n and its direction t.
        const double unit = 1 / len;
        const double nx = turn * ey * unit, ny = -turn * ex * unit, tx = ex * unit, ty = ey * unit;
        const double rn = nx * ux + ny * uy, rt = tx * ux + ty * uy;
        const double inN = std::fabs(rn) < 1e-12 ? 0 : 1 / rn, inT = std::fabs(rt) < 1e-12 ? 0 : 1 / rt;
        const double an = -(nx * dx + ny * dy), at = -(tx * dx + ty * dy);
        within(rn, inN, an, 0, ia, ib);
        // The strip outside this side.
        double sa = yLo, sb = yHi;
        within(rn, inN, an, r, sa, sb);
        within(-rn, -inN, -an, 0, sa, sb);
        within(rt, inT, at, len, sa, sb);
        within(-rt, -inT, -at, 0, sa, sb);
        take(sa, sb);
    }
    if (area != 0) take(ia, ib);
    if (from > to) return false;
    lo = static_cast<float>(from);
    hi = static_cast<float>(to);
    return true;
}

/// One square in play, as the player saw it this frame.
struct Square {
    engine::WorldShape box;  // its collider's corners and centre, relative to the ring's pivot
    float halfDiagonal = 0;
    float distance = 0;  // of its centre from the ring's pivot
    bool dark = false;
};

void readSquares(const PoolSystem& pool, Vec2 ringAt, std::vector<Square>& out) {
    out.clear();
    for (const auto& ref : pool.squares) {
        const DotManager* s = ref.get();
        if (!s || !s->isEnable || !s->gameObject().activeInHierarchy()) continue;
        const auto* box = s->gameObject().getComponent<engine::BoxCollider2D>();
        if (!box || !box->isActiveAndEnabled()) continue;
        Square sq{box->worldShape(), 0, 0, s->isBlack()};
        sq.box.center = sq.box.center - ringAt;
        sq.distance = sq.box.center.length();
        for (Vec2& c : sq.box.corners) {
            c = c - ringAt;
            sq.halfDiagonal = std::max(sq.halfDiagonal, (c - sq.box.center).length());
        }
        out.push_back(sq);
    }
}

/// What a forecast starts from. The runner's collider at height y sits `sideways` across its
/// path and `above` the runner's root, on the pivot's ray turned by the lap angle.
struct Sight {
    Vec2 pivot, ringAt;
    float sideways = 0, above = 0, radius = 0;
    double lapAngle = 0;
    int lapDirection = 0;
    double ringSpeed = 0, ringAcceleration = 0;
    double dt = 0;           // scaled seconds per frame
    float yLo = 0, yHi = 0;  // the heights the runner can be at
};

/// The rotation by a fixed angle, its cosine and sine worked out once for many points.
struct Rotation {
    double c = 1, s = 0;
    explicit Rotation(double degrees) {
        const double r = degrees * (3.14159265358979323846 / 180.0);
        c = std::cos(r);
        s = std::sin(r);
    }
    Rotation(double cosine, double sine) : c(cosine), s(sine) {}
    Rotation inverse() const { return {c, -s}; }
    /// This turn, then `more`.
    Rotation then(const Rotation& more) const { return {c * more.c - s * more.s, s * more.c + c * more.s}; }
    Vec2 operator()(Vec2 v) const {
        return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
    }
};

/// For each frame end ahead, the heights at which the runner would touch each square: the
/// contacts of frame end j are [begin[j], begin[j + 1]) of their list.
struct Forecast {
    std::vector<Contact> dark, light;
    std::array<int, kSteps + 1> darkBegin{}, lightBegin{};
    // Per square, the frame ends it is sure to stay far from: while the path has moved less than
    // this (units, summed frame end by frame end) it is not looked at again.
    std::vector<float> farUntil;
    int lightsLeft = 0;
    int lastLightStep = -1;  // the last frame end with any light contact, -1 when there is none
};

/// How boldly to forecast: with margins around dark squares, without, or with no fear of them.
enum class Care { Careful, Bold, Reckless };

/// The careful forecast's doubt about the ring's angle at each frame end ahead, as a turn: the
/// same for every think, so its cosine and sine are worked out once.
const Rotation& carefulDoubt(int j) {
    static const std::vector<Rotation> table = [] {
        std::vector<Rotation> t;
        for (int k = 0; k < kSteps; ++k) {
            const double farness = static_cast<double>(k + 1) / kSteps;
            t.emplace_back(kRingDoubtNear + (kRingDoubtFar - kRingDoubtNear) * farness * farness);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(j)];
}

/// The runner's path at one frame end ahead, in the world and as seen from the ring.
struct PathAt {
    Vec2 up, origin;          // in the world
    Vec2 ringUp, ringOrigin;  // turned back by the ring's turn, about the ring's centre
    Rotation spread[3] = {Rotation(1, 0), Rotation(1, 0), Rotation(1, 0)};  // the ring's turn, less and more the doubt
    double doubt = 0;
    float doubtRadians = 0;  // how far a point at unit distance from the ring's centre moves over the doubt
    float moved = 0;         // how far any point of the path (seen from the ring) has moved since frame end 0, at most
};

void forecast(const std::vector<Square>& squares, const Sight& s, Care care, Forecast& f) {
    f.dark.clear();
    f.light.clear();
    f.lightsLeft = 0;
    f.lastLightStep = -1;
    for (const Square& sq : squares)
        if (!sq.dark) ++f.lightsLeft;
    std::array<PathAt, kSteps> paths;
    for (int j = 0; j < kSteps; ++j) {
        PathAt& p = paths[static_cast<std::size_t>(j)];
        const double ahead = s.dt * (j + 1);
        const double lapThen = lapAngleAfter(s.lapAngle, s.lapDirection, ahead);
        const double turn = s.ringSpeed * ahead + s.ringAcceleration * ahead * ahead / 2;
        const double farness = static_cast<double>(j + 1) / kSteps;
        p.doubt = care == Care::Careful ? kRingDoubtNear + (kRingDoubtFar - kRingDoubtNear) * farness * farness : 0;
        const Rotation lap(lapThen);
        p.up = lap({0, 1});
        p.origin = s.pivot + lap({s.sideways, s.above});
        // A dark square is feared over the whole spread of angles the ring may have reached.
        const Rotation ring(turn), by = care == Care::Careful ? carefulDoubt(j) : Rotation(p.doubt);
        p.spread[0] = ring;
        p.spread[1] = ring.then(by.inverse());
        p.spread[2] = ring.then(by);
        // The runner's path seen from the ring, turned back by the ring's turn: one turn per
        // frame end instead of one per square.
        const Rotation back = ring.inverse();
        p.ringOrigin = back(p.origin - s.ringAt);
        p.ringUp = back(p.up);
        p.doubtRadians = static_cast<float>(std::sqrt(std::max(0.0, 2 - 2 * by.c)));
        // A point of the path moves as its ends do, or less (the move is linear along it).
        if (j > 0) {
            const PathAt& q = paths[static_cast<std::size_t>(j - 1)];
            const Vec2 lo = p.ringOrigin + p.ringUp * s.yLo - (q.ringOrigin + q.ringUp * s.yLo);
            const Vec2 hi = p.ringOrigin + p.ringUp * s.yHi - (q.ringOrigin + q.ringUp * s.yHi);
            p.moved = q.moved + std::max(lo.length(), hi.length());
        }
    }
    // The doubt grows with the distance ahead: the last frame end's is the widest.
    const float widestDoubt = paths[kSteps - 1].doubtRadians;
    f.farUntil.assign(squares.size(), -1);
    for (int j = 0; j < kSteps; ++j) {
        f.darkBegin[static_cast<std::size_t>(j)] = static_cast<int>(f.dark.size());
        f.lightBegin[static_cast<std::size_t>(j)] = static_cast<int>(f.light.size());
        const PathAt& p = paths[static_cast<std::size_t>(j)];
        for (int k = 0; k < static_cast<int>(squares.size()); ++k) {
            const Square& sq = squares[static_cast<std::size_t>(k)];
            float& farUntil = f.farUntil[static_cast<std::size_t>(k)];
            if (p.moved < farUntil) continue;
            if (sq.dark && care == Care::Reckless) continue;
            const float r = s.radius + (sq.dark ? (care == Care::Careful ? kDarkMargin : 0) : -kLightMargin);
            const int spreads = sq.dark && p.doubt > 0 ? 3 : 1;
            // Most squares are nowhere near the runner: one look at the centre, with room for the
            // spread of angles (and for rounding), rules them out, and for as long as the path
            // cannot have come near enough.
            const float reach = sq.halfDiagonal + r;
            const float slack = (spreads > 1 ? sq.distance * p.doubtRadians : 0) + kRoundingSlack;
            const float distance2 = pathDistance2(sq.box.center, p.ringOrigin, p.ringUp, s.yLo, s.yHi);
            if (distance2 > (reach + slack) * (reach + slack)) {
                const float widest = reach + (spreads > 1 ? sq.distance * widestDoubt : 0) + 2 * kRoundingSlack;
                farUntil = p.moved + (std::sqrt(distance2) - widest);
                continue;
            }
            bool any = false;
            float lo = 0, hi = 0;
            for (int i = 0; i < spreads; ++i) {
                engine::WorldShape box = sq.box;
                box.center = s.ringAt + p.spread[i](box.center);
                if (farFromPath(box.center, reach, p.origin, p.up, s.yLo, s.yHi)) continue;
                for (Vec2& c : box.corners) c = s.ringAt + p.spread[i](c);
                float l = 0, h = 0;
                if (!contactHeights(box, p.origin, p.up, r, s.yLo, s.yHi, l, h)) continue;
                lo = any ? std::min(lo, l) : l;
                hi = any ? std::max(hi, h) : h;
                any = true;
            }
            if (!any) continue;
            if (sq.dark) {
                f.dark.push_back({lo, hi, k});
            } else {
                f.light.push_back({lo, hi, k});
                f.lastLightStep = j;
            }
        }
    }
    f.darkBegin[kSteps] = static_cast<int>(f.dark.size());
    f.lightBegin[kSteps] = static_cast<int>(f.light.size());
}

/// Up to three touches at kEventFrames indices, alternating, the first one a lift when the
/// finger is down and a press when it is up.
struct Plan {
    int count = 0;
    int frame[3] = {0, 0, 0};
};
constexpr int kMaxTouches = 3;

struct Outcome {
    int darkAt = kNever;   // first frame end touching a dark square
    int lightAt = kNever;  // first slash
    int lightsHit = 0;
    bool wins = false;  // slashes the last light square before touching a dark one
    bool safe() const { return darkAt == kNever || wins; }
};

/// Smaller is better: safe before unsafe, then the latest contact with a dark square, the
/// soonest slash, the most slashes, the fewest touches, the soonest touches.
auto rank(const Plan& p, const Outcome& o) {
    return std::make_tuple(o.safe() ? 0 : 1, o.safe() ? 0 : -o.darkAt, o.lightAt, -o.lightsHit, p.count, p.frame[0],
                           p.frame[1], p.frame[2]);
}

/// The bits set in v. Without a popcount instruction in the target, std::popcount is a call
/// into the compiler's runtime for every test of the search; this stays inline.
int bitCount(std::uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
}

/// The bits set in v, when they are few: one turn per bit.
int fewBits(std::uint64_t v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

/// kEventFrames the other way round: the event index of each frame end, -1 where a plan
/// cannot press or lift.
constexpr std::array<int, kSteps> eventIndices() {
    std::array<int, kSteps> at{};
    for (int& e : at) e = -1;
    for (int e = 0; e < kEventChoices; ++e) at[static_cast<std::size_t>(kEventFrames[e])] = e;
    return at;
}
constexpr std::array<int, kSteps> kEventAt = eventIndices();

/// Finds the best plan against a forecast, on the game's law of the rise and fall. Plans are
/// played out depth first over their touch times, so that plans beginning alike share the
/// frames they have in common, and a plan whose first slash can no longer come as soon as the
/// best safe plan's is dropped with every plan that begins like it.
class Planner {
public:
    /// A light contact as the play-outs test it: its heights and its square's bit.
    struct LightTest {
        float lo, hi;
        std::uint64_t bit;
    };

    /// `bits` and `lights` are scratch space kept by the caller.
    Planner(const Forecast& f, std::vector<int>& bits, std::vector<LightTest>& lights, double floorY, double borderY,
            double fullRise)
        : forecast_(f), bits_(bits), lights_(lights), floorY_(floorY), borderY_(borderY), fullRise_(fullRise) {
        // Light squares are told apart by one bit each; past 64 of them the rest are not aimed at.
        bits_.clear();
        for (const Contact& c : f.light)
            if (c.square >= static_cast<int>(bits_.size())) bits_.resize(static_cast<std::size_t>(c.square) + 1, -1);
        int next = 0;
        for (const Contact& c : f.light)
            if (int& bit = bits_[static_cast<std::size_t>(c.square)]; bit < 0) bit = next < 64 ? next++ : 64;
        // The contacts of squares with a bit, frame end by frame end, as the play-outs test them.
        lights_.clear();
        lights_.reserve(f.light.capacity());  // grows when the forecast's list does, never in between
        for (int j = 0; j < kSteps; ++j) {
            const auto js = static_cast<std::size_t>(j);
            lightsBegin_[js] = static_cast<int>(lights_.size());
            for (int i = f.lightBegin[js]; i < f.lightBegin[js + 1]; ++i) {
                const Contact& c = f.light[static_cast<std::size_t>(i)];
                if (const int b = bits_[static_cast<std::size_t>(c.square)]; b < 64)
                    lights_.push_back({c.lo, c.hi, std::uint64_t{1} << b});
            }
        }
        lightsBegin_[kSteps] = static_cast<int>(lights_.size());
        // The heights between which each frame end's light and dark contacts lie.
        const auto span = [](const auto& list, int from, int to, Span& out) {
            out = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
            for (int i = from; i < to; ++i) {
                out.lo = std::min(out.lo, list[static_cast<std::size_t>(i)].lo);
                out.hi = std::max(out.hi, list[static_cast<std::size_t>(i)].hi);
            }
        };
        for (int j = 0; j < kSteps; ++j) {
            const auto js = static_cast<std::size_t>(j);
            span(lights_, lightsBegin_[js], lightsBegin_[js + 1], lightSpan_[js]);
            span(f.dark, f.darkBegin[js], f.darkBegin[js + 1], darkSpan_[js]);
        }
        // At rest on the floor or the border, the runner meets nothing at a frame end where neither
        // kind of contact reaches that height: the next frame end from each on where one does.
        for (int side = 0; side < 2; ++side) {
            const double h = side == 0 ? floorY_ : borderY_;
            auto& busy = busyAt_[static_cast<std::size_t>(side)];
            busy[kSteps] = kSteps;
            for (int j = kSteps - 1; j >= 0; --j) {
                const auto js = static_cast<std::size_t>(j);
                const bool quiet =
                    (h < lightSpan_[js].lo || h > lightSpan_[js].hi) && (h < darkSpan_[js].lo || h > darkSpan_[js].hi);
                busy[js] = quiet ? busy[js + 1] : j;
            }
        }
        // The light squares still in reach from each frame end on.
        ahead_[kSteps] = 0;
        for (int j = kSteps - 1; j >= 0; --j) {
            const auto js = static_cast<std::size_t>(j);
            ahead_[js] = ahead_[js + 1];
            for (int i = f.lightBegin[js]; i < f.lightBegin[js + 1]; ++i)
                if (const int b = bits_[static_cast<std::size_t>(f.light[static_cast<std::size_t>(i)].square)]; b < 64)
                    ahead_[js] |= std::uint64_t{1} << b;
            aheadCount_[js] = bitCount(ahead_[js]);
        }
    }

    /// The game's rise (pressed) or fall started at `start` from height `from`: its length in time
    /// is in proportion to the distance left.
    Autoplay::Rise riseFrom(bool pressed, double from, double start) const {
        const double target = pressed ? borderY_ : floorY_;
        return {from, target, start, std::fabs(from - target) / (borderY_ - floorY_) * fullRise_};
    }

    /// The best plan from the finger's state (`held`) and the rise in flight at `now`, `height`
    /// being the runner's height now, frames of dt ahead; and its outcome.
    /// `guess`, a plan likely to be good (the last one, carried on), is played first: the sooner
    /// a good plan is known, the more of the others are dropped early.
    std::pair<Plan, Outcome> best(bool held, const Autoplay::Rise& current, double height, double now, double dt,
                                  const Plan& guess) {
        const Walk start = startAt(held, current, height, now, dt);
        // Doing nothing first: when it is safe and nothing light comes near, no plan beats it.
        best_ = {};
        bestOutcome_ = playOut(start, best_);
        tracked_ = {};
        if (guess.count > 0) offer(guess, playOut(start, guess));
        explore(start, 0, {});
        return {best_, bestOutcome_};
    }

    /// The frame ends around `plan`'s first touch at which that touch may come, the later ones
    /// kept, so that the plan still slashes after it and touches no dark square: how many in a
    /// row, none when the plan does not slash after its first touch. `fromNow`: the run reaches
    /// back to this frame, the earliest touch there is, so it may begin before.
    int touchWindow(bool held, const Autoplay::Rise& current, double height, double now, double dt, const Plan& plan,
                    bool& fromNow) {
        fromNow = false;
        if (plan.count == 0) return 0;
        const Walk start = startAt(held, current, height, now, dt);
        int frames[kMaxTouches];
        for (int i = 0; i < plan.count; ++i) frames[i] = kEventFrames[plan.frame[i]];
        const auto holds = [&](int at) {
            frames[0] = at;
            const Outcome o = playOutAt(start, plan.count, frames);
            return o.safe() && o.lightAt < kNever && o.lightAt >= at;
        };
        const int planned = frames[0];
        if (!holds(planned)) return 0;
        // The first touch stays before the second.
        const int last = plan.count > 1 ? frames[1] - 1 : kSteps - 1;
        int lo = planned, hi = planned;
        while (lo > 0 && holds(lo - 1)) --lo;
        while (hi < last && holds(hi + 1)) ++hi;
        fromNow = lo == 0;
        return hi - lo + 1;
    }

    /// Whether `plan` is safe and slashes, with its outcome; played on the same terms as best().
    bool keeps(bool held, const Autoplay::Rise& current, double height, double now, double dt, const Plan& plan,
               Outcome& out) {
        const Walk start = startAt(held, current, height, now, dt);
        out = playOut(start, plan);
        return out.safe() && out.lightAt < kNever;
    }

private:
    /// One plan's play-out at a frame end.
    struct Walk {
        Autoplay::Rise rise;
        double previous = 0;       // the height the last frame end left
        std::uint64_t inside = 0;  // light squares touched at the last frame end, by bit
        std::uint64_t slashed = 0;
        int lightsHit = 0, lightAt = kNever;
        bool pressed = false;
    };

    /// Where every play-out starts: the finger's state and the rise in flight at `now`, the
    /// runner at `height`, frames of `dt` ahead.
    Walk startAt(bool held, const Autoplay::Rise& current, double height, double now, double dt) {
        now_ = now;
        dt_ = dt;
        for (int j = 0; j < kSteps; ++j) at_[static_cast<std::size_t>(j)] = now_ + dt_ * (j + 1);
        Walk w;
        w.rise = current;
        w.previous = height;
        w.pressed = held;
        return w;
    }

    /// Plays frame end j, with a touch first when `touch`; false when the play-out ends there
    /// (the last light square slashed, or a dark one touched), with `out` set.
    bool step(Walk& w, int j, bool touch, Outcome& out) const {
        const double at = at_[static_cast<std::size_t>(j)];
        if (touch) {
            w.pressed = !w.pressed;
            // The game reads the height the last frame left; its tween first moves at the next frame.
            w.rise = riseFrom(w.pressed, w.previous, at);
        }
        const double h = w.rise.at(at);
        w.previous = h;
        const auto js = static_cast<std::size_t>(j);
        std::uint64_t inside = 0;
        const int hitBefore = w.lightsHit;
        const bool nearLight = h >= lightSpan_[js].lo && h <= lightSpan_[js].hi;
        for (int i = lightsBegin_[js], end = nearLight ? lightsBegin_[js + 1] : i; i < end; ++i) {
            const LightTest& c = lights_[static_cast<std::size_t>(i)];
            const std::uint64_t bit = c.bit;
            if ((w.slashed & bit) || h < c.lo || h > c.hi) continue;
            // Two frame ends in a row: at least one of them falls on a physics step.
            if (w.inside & bit) {
                w.slashed |= bit;
                ++w.lightsHit;
                w.lightAt = std::min(w.lightAt, j);
            }
            inside |= bit;
        }
        w.inside = inside;
        // Only a slash at this frame end can make it the last light square: a play-out that had
        // slashed them all before would have ended there.
        if (w.lightsHit != hitBefore && w.lightsHit == forecast_.lightsLeft) {
            out = {kNever, w.lightAt, w.lightsHit, true};
            return false;
        }
        if (h < darkSpan_[js].lo || h > darkSpan_[js].hi) return true;
        for (int i = forecast_.darkBegin[js]; i < forecast_.darkBegin[js + 1]; ++i) {
            const Contact& c = forecast_.dark[static_cast<std::size_t>(i)];
            if (h >= c.lo && h <= c.hi) {
                out = {j, w.lightAt, w.lightsHit, false};
                return false;
            }
        }
        return true;
    }

    /// The first frame end from j on at which a play-out with no touch to come can meet anything:
    /// j itself unless its rise or fall has ended, at the floor or the border, by frame end j.
    int nextBusy(const Walk& w, int j) const {
        const Autoplay::Rise& r = w.rise;
        const double at = at_[static_cast<std::size_t>(j)];
        if (at <= r.start || (r.duration > 0 && at < r.start + r.duration)) return j;
        if (r.to == floorY_) return busyAt_[0][static_cast<std::size_t>(j)];
        if (r.to == borderY_) return busyAt_[1][static_cast<std::size_t>(j)];
        return j;
    }

    /// Moves j on to the frame end before the next busy one, the runner inside no light square in
    /// between (nothing else happens there); false when j itself is busy.
    bool passQuiet(Walk& w, int& j) const {
        const int busy = nextBusy(w, j);
        if (busy <= j) return false;
        w.inside = 0;
        w.previous = w.rise.to;
        j = busy - 1;
        return true;
    }

    /// What a play-out meets after a last touch at frame end j from rest on the floor or the
    /// border, frame end by frame end: the same for every plan that ends so, and worked out once.
    struct Track {
        std::uint64_t lit[kSteps];  // the light squares whose contacts take in the height there
        int darkAt;                 // the first frame end after j touching a dark square, kNever for none
    };

    /// The track of the last touch just played at frame end j, when it starts from rest.
    const Track* trackAfter(const Walk& w, int j) {
        const double from = w.rise.from;
        if (from != floorY_ && from != borderY_) return nullptr;
        const auto key = static_cast<std::size_t>((from == borderY_ ? 2 : 0) + (w.pressed ? 1 : 0));
        Track& track = tracks_[key][static_cast<std::size_t>(j)];
        if (tracked_[key] & (std::uint64_t{1} << j)) return &track;
        tracked_[key] |= std::uint64_t{1} << j;
        track.darkAt = kNever;
        for (int k = j + 1; k < kSteps && track.darkAt == kNever; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            const double h = w.rise.at(at_[ks]);
            std::uint64_t lit = 0;
            if (h >= lightSpan_[ks].lo && h <= lightSpan_[ks].hi)
                for (int i = lightsBegin_[ks]; i < lightsBegin_[ks + 1]; ++i) {
                    const LightTest& c = lights_[static_cast<std::size_t>(i)];
                    if (h >= c.lo && h <= c.hi) lit |= c.bit;
                }
            track.lit[ks] = lit;
            if (h < darkSpan_[ks].lo || h > darkSpan_[ks].hi) continue;
            for (int i = forecast_.darkBegin[ks]; i < forecast_.darkBegin[ks + 1]; ++i) {
                const Contact& c = forecast_.dark[static_cast<std::size_t>(i)];
                if (h >= c.lo && h <= c.hi) {
                    track.darkAt = k;
                    break;
                }
            }
        }
        return &track;
    }

    /// Plays `plan`, its touches all made, on from frame end `from` along its track, as step()
    /// would, and offers it; dropped once it can no longer slash as soon as the best.
    void finish(Walk w, int from, const Plan& plan, const Track& track) {
        for (int k = from; k < kSteps; ++k) {
            if (w.lightAt == kNever && k > bestOutcome_.lightAt && bestOutcome_.safe()) return;
            const std::uint64_t lit = track.lit[static_cast<std::size_t>(k)] & ~w.slashed;
            if (const std::uint64_t slashes = lit & w.inside) {
                w.slashed |= slashes;
                w.lightsHit += fewBits(slashes);
                w.lightAt = std::min(w.lightAt, k);
                if (w.lightsHit == forecast_.lightsLeft) {
                    offer(plan, {kNever, w.lightAt, w.lightsHit, true});
                    return;
                }
            }
            w.inside = lit;
            if (k == track.darkAt) {
                offer(plan, {k, w.lightAt, w.lightsHit, false});
                return;
            }
        }
        offer(plan, {kNever, w.lightAt, w.lightsHit, false});
    }

    /// The same off any track, frame end by frame end, passing over those where nothing can happen.
    /// (The one check of both drops fewer plans than explore's: the others are played to the end
    /// and offered, where they lose to the best, as the dropped ones would have.)
    void finish(Walk w, int from, const Plan& plan) {
        Outcome out;
        for (int k = from; k < kSteps; ++k) {
            if (w.lightAt == kNever && k > bestOutcome_.lightAt && bestOutcome_.safe()) return;
            if (passQuiet(w, k)) continue;
            if (!step(w, k, false, out)) {
                offer(plan, out);
                return;
            }
        }
        offer(plan, {kNever, w.lightAt, w.lightsHit, false});
    }

    Outcome playOut(Walk w, const Plan& plan) const {
        int frames[kMaxTouches];
        for (int i = 0; i < plan.count; ++i) frames[i] = kEventFrames[plan.frame[i]];
        return playOutAt(w, plan.count, frames);
    }

    /// A play-out with `count` touches at the frame ends `frames` (ascending), any frame allowed.
    Outcome playOutAt(Walk w, int count, const int* frames) const {
        Outcome out;
        int next = 0;
        for (int j = 0; j < kSteps; ++j) {
            const bool touch = next < count && frames[next] == j;
            next += touch ? 1 : 0;
            if (!step(w, j, touch, out)) return out;
        }
        return {kNever, w.lightAt, w.lightsHit, false};
    }

    void offer(const Plan& p, const Outcome& o) {
        if (rank(p, o) < rank(best_, bestOutcome_)) {
            best_ = p;
            bestOutcome_ = o;
        }
    }

    /// Plays `plan` on from frame end `from` (its touches so far already played in `w`), trying at
    /// each event frame on the way a further touch there.
    void explore(Walk w, int from, const Plan& plan) {
        bool branch = plan.count < kMaxTouches;
        for (int j = from; j < kSteps; ++j) {
            if (bestOutcome_.safe()) {
                // The soonest slash this plan, or one beginning like it, can still make.
                // A slash needs two frame ends in a row inside a light square.
                const int next = j + (w.inside ? 0 : 1);
                const int soonest = w.lightAt < kNever ? w.lightAt : next > forecast_.lastLightStep ? kNever : next;
                if (soonest > bestOutcome_.lightAt) return;
                // No sooner than the best: then only more slashes win, or as many with fewer touches.
                if (soonest == bestOutcome_.lightAt) {
                    const auto js = static_cast<std::size_t>(j);
                    const int most =
                        soonest == kNever ? 0 : w.lightsHit + aheadCount_[js] - fewBits(ahead_[js] & w.slashed);
                    if (most < bestOutcome_.lightsHit) return;
                    if (most == bestOutcome_.lightsHit && plan.count > best_.count) return;
                    if (most == bestOutcome_.lightsHit && plan.count == best_.count) branch = false;
                }
            }
            Outcome out;
            if (const int e = kEventAt[static_cast<std::size_t>(j)]; branch && e >= 0) {
                Walk touched = w;
                Plan more = plan;
                more.frame[more.count++] = e;
                if (!step(touched, j, true, out))
                    offer(more, out);
                else if (more.count < kMaxTouches)
                    explore(touched, j + 1, more);
                else if (const Track* track = trackAfter(touched, j))
                    finish(touched, j + 1, more, *track);
                else
                    finish(touched, j + 1, more);
            } else if (!branch) {
                // Nothing happens at the frame ends passed over but that the runner is inside no
                // light square there; the checks above, made at the next busy one, drop the plan
                // if they would have dropped it at any before (what they bound only shrinks).
                if (passQuiet(w, j)) continue;
            }
            if (!step(w, j, false, out)) {
                offer(plan, out);
                return;
            }
        }
        offer(plan, {kNever, w.lightAt, w.lightsHit, false});
    }

    const Forecast& forecast_;
    std::vector<int>& bits_;          // per square index, its light bit (64: none), -1 for no light contact
    std::vector<LightTest>& lights_;  // the light contacts of frame end j are [lightsBegin_[j], lightsBegin_[j + 1])
    std::array<int, kSteps + 1> lightsBegin_{};
    struct Span {
        float lo, hi;  // empty: lo above hi
    };
    std::array<Span, kSteps> lightSpan_{}, darkSpan_{};
    std::array<double, kSteps> at_{};                      // the time of each frame end
    std::array<std::uint64_t, kSteps + 1> ahead_{};        // light bits with contacts at that frame end or later
    std::array<int, kSteps + 1> aheadCount_{};             // how many
    std::array<std::array<int, kSteps + 1>, 2> busyAt_{};  // on the floor, on the border
    // The tracks of last touches from rest, by where the rise or fall starts and whether it is a
    // press, and by frame end; tracked_ has the bit of each frame end whose track is worked out.
    std::array<std::array<Track, kSteps>, 4> tracks_;
    std::array<std::uint64_t, 4> tracked_{};
    double floorY_, borderY_, fullRise_;
    double now_ = 0, dt_ = 0;
    Plan best_;
    Outcome bestOutcome_;
};

}  // namespace

struct Autoplay::Scratch {
    std::vector<Square> squares;
    Forecast forecast;
    std::vector<int> bits;
    std::vector<Planner::LightTest> lights;
};

double Autoplay::Rise::at(double t) const {
    if (t <= start) return from;
    if (duration <= 0 || t >= start + duration) return to;
    const double u = (t - start) / duration;
    return from + (to - from) * u * (2 - u);  // OutQuad, the tweens' default curve
}

Autoplay::Autoplay(engine::World& world) : world_(world), scratch_(std::make_unique<Scratch>()) {}
Autoplay::~Autoplay() = default;
Autoplay::Autoplay(Autoplay&&) noexcept = default;

bool Autoplay::dismissScreens(double realTime, bool& screenUp) {
    engine::Input& input = world_.input();
    // The second half of a tap: the finger comes up where it went down, over the same button.
    if (tapping_) {
        tapping_ = false;
        input.touchEnded(kFinger, tapAt_);
        ++touches_;
        return true;
    }
    // Looking for a screen walks every object in the world. The rate popup's manager stays for
    // the scene's lifetime, so a look a tenth of a second is soon enough until it is found; an
    // advert card holds game time still from the frame it comes up, so it is looked for only then.
    if (!rate_ && realTime >= nextLook_) {
        nextLook_ = realTime + kLookEvery;
        rate_ = world_.findObjectOfType<RateUsManager>();
    }
    const RateUsManager* rate = rate_.get();
    const bool popupUp = rate && rate->gameObject().activeInHierarchy() && rate->popupCanvasGroup &&
                         rate->popupCanvasGroup->gameObject().activeInHierarchy();
    // A second tap during the closing fade would run the choice, and the fade, again.
    if (!popupUp) popupTapped_ = false;
    if (card_ && !card_->gameObject().activeInHierarchy()) card_.reset();
    if (!card_ && world_.time().timeScale() == 0) {
        if (engine::Button* card = engine::LocalAds::cardButtonIn(world_)) {
            card_ = card;
            cardSeenAt_ = realTime;
        }
    }
    screenUp = popupUp || card_;

    // What a tap at a button's centre would press: a card may lie over the popup, and a tap
    // there would press the card and leave the popup waiting.
    const auto hits = [&](const engine::Button* button, Vec2& at) {
        engine::UiFrame frame;
        if (!button || !engine::resolveUiFrame(button->gameObject(), input.screenWidth(), input.screenHeight(), frame))
            return false;
        at = frame.screenRect().centre();
        return engine::uiHitTest(world_, at) == button;
    };
    Vec2 at;
    const bool card = card_ && realTime - cardSeenAt_ >= kCardPatience - engine::kTimeEpsilon && hits(card_.get(), at);
    const bool later = !card && popupUp && !popupTapped_ && rate->listenersAttached() && hits(rate->btnLater.get(), at);
    // Past level 999 the menu offers to play on: the player takes it, as the run goes on.
    const engine::Button* playOn = nullptr;
    if (world_.sceneName() == "Menu")
        if (const ButtonStart* start = world_.findObjectOfType<ButtonStart>())
            playOn = start->gameObject().getComponent<engine::Button>();
    screenUp = screenUp || playOn;
    const bool menu = !card && !later && hits(playOn, at);
    if (!card && !later && !menu) return false;

    // A finger still down from play is lifted first; the tap comes with the next frame.
    if (const engine::Touch* t = input.heldTouch(kFinger)) {
        input.touchEnded(kFinger, t->position);
        ++touches_;
        return true;
    }
    input.touchBegan(kFinger, at);
    ++touches_;
    tapping_ = true;
    tapAt_ = at;
    if (later) popupTapped_ = true;
    return true;
}

bool Autoplay::findScene() {
    const auto found = [this] {
        return game_ && pool_ && runner_ && runnerCollider_ && game_->rotatePlayer && game_->obstaclesParent;
    };
    if (found()) return true;
    frames_ = 0;
    thought_.valid = false;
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

/// What the player sees at a frame, before it decides anything.
struct Autoplay::Observation {
    double now = 0, dt = 0;          // scaled seconds: the time now and the frame about to be played
    double floorY = 0, borderY = 0;  // the heights the runner moves between
    double y = 0;                    // the runner's height
    double lapAngle = 0;             // degrees
    Motion motion;
    bool moved = false;  // the runner turned up off the rise or fall it was on
    bool held = false;   // the player's finger is down
    int inPlay = 0, lightsLeft = 0;
    Care care = Care::Careful;
    double frameSeconds = 0;  // real seconds of the coming frame
};

void Autoplay::beforeFrame(double realTime) {
    const engine::Time& clock = world_.time();
    const double now = clock.scaledTime();
    const double dt = (realTime - clock.realTime()) * clock.timeScale();
    // Nothing is played while a screen is up, even when game time runs behind it: a touch at
    // the centre would press whatever button of it lies there.
    bool screenUp = false;
    if (dismissScreens(realTime, screenUp) || screenUp) return;
    Observation seen;
    if (!observe(now, dt, seen)) return;
    seen.frameSeconds = realTime - clock.realTime();
    ++frame_;
    // The last plan's forecast covered this frame too: it is carried on, its touches made on time,
    // while the scene goes the way that forecast said, for a few frames at most.
    const bool changed = offForecast(seen);
    if (changed || frame_ >= thought_.until) think(seen, changed);
    touchFromPlan(seen);
}

bool Autoplay::observe(double now, double dt, Observation& seen) {
    // Nothing moves while game time stands still.
    if (!findScene() || dt <= 0) return false;
    const GameManager& game = *game_;
    seen.now = now;
    seen.dt = dt;
    seen.floorY = game.floorPosition;
    seen.borderY = game.positionTouchBorder;
    // Before the first set-up the ring has no radius yet: nothing to play.
    if (seen.borderY - seen.floorY < 0.5) return false;

    seen.y = runner_->localPosition().y;
    seen.lapAngle = game.rotatePlayer->eulerAngles().z;
    seen.motion = track(now, seen.lapAngle, game.obstaclesParent->eulerAngles().z);
    if (std::fabs(rise_.at(now) - seen.y) > kOffCourse) {
        rise_ = {seen.y, seen.y, now, 0};
        seen.moved = true;
    }
    seen.held = world_.input().heldTouch(kFinger) != nullptr;

    // How long the light squares have been out of reach: since the last slash or new layout.
    // (As the game counts them when it looks for a win: every frame, so the pool's flag only.)
    for (const auto& ref : pool_->squares) {
        const DotManager* s = ref.get();
        if (!s || !s->isEnable) continue;
        ++seen.inPlay;
        if (!s->isBlack()) ++seen.lightsLeft;
    }
    if (seen.lightsLeft != lightsLeft_) {
        lightsLeft_ = seen.lightsLeft;
        progressAt_ = now;
    }
    const double waited = now - progressAt_;
    seen.care = waited < kBoldSeconds ? Care::Careful : waited < kGiveUpSeconds ? Care::Bold : Care::Reckless;
    return true;
}

bool Autoplay::offForecast(const Observation& seen) const {
    const Thought& t = thought_;
    const double since = seen.now - t.at;
    return !t.valid || seen.moved || seen.held != t.held || seen.inPlay != t.inPlay ||
           seen.lightsLeft != t.lightsLeft || static_cast<int>(seen.care) != t.care ||
           seen.motion.lapDirection != t.lapDirection ||
           std::fabs(seen.motion.ringSpeed - (t.ringSpeed + t.ringAcceleration * since)) > kSpeedDrift;
}

void Autoplay::think(const Observation& seen, bool changed) {
    const GameManager& game = *game_;
    const engine::Transform& pivot = *game.rotatePlayer;
    Sight sight;
    const engine::WorldShape collider = runnerCollider_->worldShape();
    sight.pivot = pivot.position().xy();
    const Vec2 local = rotated(collider.center - sight.pivot, -pivot.rotation());
    sight.sideways = local.x;
    sight.above = local.y - static_cast<float>(seen.y);
    sight.radius = collider.radius;
    sight.ringAt = game.obstaclesParent->position().xy();
    sight.lapAngle = seen.lapAngle;
    sight.lapDirection = seen.motion.lapDirection;
    sight.ringSpeed = seen.motion.ringSpeed;
    sight.ringAcceleration = seen.motion.ringAcceleration;
    sight.dt = seen.dt;
    sight.yLo = static_cast<float>(seen.floorY) - 0.01f;
    sight.yHi = static_cast<float>(seen.borderY) + 0.01f;
    std::vector<Square>& squares = scratch_->squares;
    readSquares(*pool_, sight.ringAt, squares);

    // ---- Forecast, and the best plan against it ----
    Forecast& f = scratch_->forecast;
    forecast(squares, sight, seen.care, f);
    // The plan so far, carried on to now, where its touches still fall on frames a plan may use.
    Plan guess;
    for (int i = thought_.next; i < thought_.count; ++i) {
        const std::int64_t ahead = thought_.touchAt[i] - frame_;
        const int* e = std::find(std::begin(kEventFrames), std::end(kEventFrames), ahead);
        if (ahead < 0 || e == std::end(kEventFrames)) break;
        guess.frame[guess.count++] = static_cast<int>(e - std::begin(kEventFrames));
    }
    Planner planner(f, scratch_->bits, scratch_->lights, seen.floorY, seen.borderY, game.waitTime);
    // A second look with nothing changed: a plan that still slashes when it said it would is kept
    // without a search (what it would find beyond is a later slash, or more of them).
    std::pair<Plan, Outcome> best{guess, {}};
    const bool whole = guess.count == thought_.count - thought_.next;
    if (changed || !whole || thought_.slashAt < 0 ||
        !planner.keeps(seen.held, rise_, seen.y, seen.now, seen.dt, guess, best.second) ||
        frame_ + best.second.lightAt != thought_.slashAt)
        best = planner.best(seen.held, rise_, seen.y, seen.now, seen.dt, guess);
    // With nothing light in sight and nothing to do, the plan can wait longer for a second look.
    const Plan& plan = best.first;
    const bool idle = plan.count == 0 && f.lastLightStep < 0;
    thought_ = {.valid = true,
                .until = frame_ + (idle ? kThinkEveryIdle : kThinkEvery),
                .at = seen.now,
                .held = seen.held,
                .inPlay = seen.inPlay,
                .lightsLeft = seen.lightsLeft,
                .care = static_cast<int>(seen.care),
                .lapDirection = seen.motion.lapDirection,
                .ringSpeed = seen.motion.ringSpeed,
                .ringAcceleration = seen.motion.ringAcceleration,
                .count = plan.count,
                .next = 0,
                .touchAt = {},
                .slashAt = best.second.safe() && best.second.lightAt < kNever ? frame_ + best.second.lightAt : -1};
    for (int i = 0; i < plan.count; ++i) thought_.touchAt[i] = frame_ + kEventFrames[plan.frame[i]];
    if (measuring_ && plan.count > 0) {
        bool fromNow = false;
        const int frames = planner.touchWindow(seen.held, rise_, seen.y, seen.now, seen.dt, plan, fromNow);
        const std::int64_t at = thought_.touchAt[0];
        // A window measured from an earlier look at the same touch may see further back.
        if (frames > 0 && !(window_.at == at && window_.frames > 0 && !window_.fromNow && fromNow))
            window_ = {at, frames, fromNow, frames * seen.frameSeconds * 1000};
        else if (frames == 0 && window_.at == at)
            window_ = {};
    }
}

void Autoplay::touchFromPlan(const Observation& seen) {
    if (thought_.next >= thought_.count || thought_.touchAt[thought_.next] != frame_) return;
    engine::Input& input = world_.input();
    const Vec2 centre(static_cast<float>(input.screenWidth()) / 2, static_cast<float>(input.screenHeight()) / 2);
    if (seen.held) {
        input.touchEnded(kFinger, centre);
    } else {
        input.touchBegan(kFinger, centre);
    }
    ++touches_;
    if (measuring_ && window_.at == frame_ && window_.frames > 0) narrowestMs_ = std::min(narrowestMs_, window_.ms);
    const double target = !seen.held ? seen.borderY : seen.floorY;
    rise_ = {seen.y, target, seen.now + seen.dt,
             std::fabs(seen.y - target) / (seen.borderY - seen.floorY) * game_->waitTime};
    thought_.held = !seen.held;
    ++thought_.next;
}
