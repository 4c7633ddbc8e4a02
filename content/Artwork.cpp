#include "content/Artwork.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "game/SceneGeometry.h"

namespace app {

using engine::Color;
using engine::kDegToRad;
using engine::Sprite;
using engine::SpritePtr;
using engine::Vec2;

namespace {

// ---- Shapes: signed distance (negative inside) in the units they are drawn in, with bounds ----

struct Shape {
    std::function<float(Vec2)> distance;
    Vec2 lo, hi;  // where distance < 0
    /// The distance never overstates how far the edge is (true of every primitive here and of
    /// min and max combinations), so painting may skip pixels that are surely all out or all in.
    bool bounded = true;
};

float length(Vec2 v) { return v.length(); }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 rotate(Vec2 v, float degrees) {
    const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
Vec2 polar(float radius, float degrees) { return rotate({radius, 0}, degrees); }

Shape circle(Vec2 c, float r) {
    return {[c, r](Vec2 p) { return length(p - c) - r; }, {c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

/// A box of half extents `half`, corners rounded by `radius`, turned by `degrees` about its centre.
Shape box(Vec2 c, Vec2 half, float radius = 0, float degrees = 0) {
    auto d = [c, half, radius, degrees](Vec2 p) {
        const Vec2 q = rotate(p - c, -degrees);
        const Vec2 e{std::fabs(q.x) - half.x + radius, std::fabs(q.y) - half.y + radius};
        const Vec2 outside{std::max(e.x, 0.0f), std::max(e.y, 0.0f)};
        return length(outside) + std::min(std::max(e.x, e.y), 0.0f) - radius;
    };
    const float reach = std::fabs(degrees) > 0 ? length(half) : 0;
    const Vec2 ext = reach > 0 ? Vec2{reach, reach} : half;
    return {d, c - ext, c + ext};
}

/// A stroke from a to b with round ends, `r` half its thickness.
Shape capsule(Vec2 a, Vec2 b, float r) {
    auto d = [a, b, r](Vec2 p) {
        const Vec2 pa = p - a, ba = b - a;
        const float len2 = dot(ba, ba);
        const float h = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
        return length(pa - ba * h) - r;
    };
    return {d, {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r}, {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

/// A circle line of radius `radius`, `halfWidth` to each side.
Shape ring(Vec2 c, float radius, float halfWidth) {
    const float o = radius + halfWidth;
    return {[c, radius, halfWidth](Vec2 p) { return std::fabs(length(p - c) - radius) - halfWidth; },
            {c.x - o, c.y - o},
            {c.x + o, c.y + o}};
}

/// The part of a circle line between two angles (degrees, anticlockwise from `from` to `to`),
/// with round ends.
Shape arc(Vec2 c, float radius, float halfWidth, float from, float to) {
    const float span = to - from;
    const Vec2 a = c + polar(radius, from), b = c + polar(radius, to);
    auto d = [c, radius, halfWidth, from, span, a, b](Vec2 p) {
        const Vec2 q = p - c;
        float t = std::atan2(q.y, q.x) / kDegToRad - from;
        t = std::fmod(t, 360.0f);
        if (t < 0) t += 360.0f;
        if (t <= span) return std::fabs(length(q) - radius) - halfWidth;
        return std::min(length(p - a), length(p - b)) - halfWidth;
    };
    const float o = radius + halfWidth;
    return {d, {c.x - o, c.y - o}, {c.x + o, c.y + o}};
}

/// A closed polygon (either winding).
Shape polygon(std::vector<Vec2> pts) {
    Vec2 lo = pts.front(), hi = pts.front();
    for (Vec2 v : pts) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    auto d = [pts = std::move(pts)](Vec2 p) {
        float best = 1e30f;
        bool inside = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Vec2 a = pts[j], b = pts[i], e = b - a, w = p - a;
            const float h = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            best = std::min(best, length(w - e * h));
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * e.x / e.y) inside = !inside;
        }
        return inside ? -best : best;
    };
    return {d, lo, hi};
}

/// A star of `points` tips at radius `outer`, the notches at radius `inner`; a tip on +Y turned
/// by `degrees` - 90.
Shape star(Vec2 c, int points, float outer, float inner, float degrees = 90) {
    const float sector = 360.0f / points;
    const Vec2 tip{outer, 0}, notch = polar(inner, sector / 2);
    const Vec2 edge = notch - tip;
    auto d = [=](Vec2 p) {
        // Fold p into the half sector between a tip (on +x) and the next notch.
        const Vec2 q = p - c;
        float a = std::atan2(q.y, q.x) / kDegToRad - degrees;
        a = std::fmod(a, sector);
        if (a < 0) a += sector;
        a = std::fabs(a > sector / 2 ? a - sector : a);
        const Vec2 f = polar(length(q), a);
        const Vec2 w = f - tip;
        const float h = std::clamp(dot(w, edge) / dot(edge, edge), 0.0f, 1.0f);
        const float dist = length(w - edge * h);
        const float side = edge.x * w.y - edge.y * w.x;  // > 0 on the centre's side of the edge
        return side > 0 ? -dist : dist;
    };
    return {d, {c.x - outer, c.y - outer}, {c.x + outer, c.y + outer}};
}

Shape unite(Shape a, Shape b) {
    const Vec2 lo{std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y)};
    const Vec2 hi{std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y)};
    return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::min(da(p), db(p)); }, lo, hi,
            a.bounded && b.bounded};
}
Shape unite(std::vector<Shape> shapes) {
    Shape all = std::move(shapes.front());
    for (std::size_t i = 1; i < shapes.size(); ++i) all = unite(std::move(all), std::move(shapes[i]));
    return all;
}
Shape subtract(Shape a, Shape b) {
    return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::max(da(p), -db(p)); }, a.lo,
            a.hi, a.bounded && b.bounded};
}
Shape intersect(Shape a, Shape b) {
    const Vec2 lo{std::max(a.lo.x, b.lo.x), std::max(a.lo.y, b.lo.y)};
    const Vec2 hi{std::min(a.hi.x, b.hi.x), std::min(a.hi.y, b.hi.y)};
    return {[da = std::move(a.distance), db = std::move(b.distance)](Vec2 p) { return std::max(da(p), db(p)); }, lo, hi,
            a.bounded && b.bounded};
}
/// The shape widened by r all round (rounds its corners); a negative r narrows it.
Shape grow(Shape a, float r) {
    const float m = std::max(r, 0.0f);
    return {[d = std::move(a.distance), r](Vec2 p) { return d(p) - r; },
            {a.lo.x - m, a.lo.y - m},
            {a.hi.x + m, a.hi.y + m},
            a.bounded};
}

/// The shape scaled by `scale` about the origin, then moved by `offset`.
Shape placed(Shape a, Vec2 offset, float scale) {
    return {[d = std::move(a.distance), offset, scale](Vec2 p) { return d((p - offset) * (1 / scale)) * scale; },
            offset + a.lo * scale, offset + a.hi * scale, a.bounded};
}

/// A sprite of these metrics, without pixels.
std::shared_ptr<Sprite> spriteOf(std::string name, int width, int height, float pixelsPerUnit, Vec2 pivot) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->width = width;
    sprite->height = height;
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->pivot = pivot;
    return sprite;
}

/// A sprite whose pixels are all transparent black (quicker than Sprite::create's fill).
std::shared_ptr<Sprite> emptySprite(std::string name, int width, int height, float pixelsPerUnit, Vec2 pivot) {
    auto sprite = spriteOf(std::move(name), width, height, pixelsPerUnit, pivot);
    sprite->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return sprite;
}

// ---- Canvas: premultiplied float pixels, shapes composited over with one pixel of smoothing ----

/// Where the shapes of one part go on the canvas: local point p lands at origin + rotate(p * scale).
struct View {
    Vec2 origin{0, 0};
    float scale = 1;
    float degrees = 0;
    bool mirror = false;  // flips local x first
};

class Canvas {
public:
    /// `pivot` as a sprite's (0..1 from the bottom-left); canvas units are world units at scale 1,
    /// measured from the pivot, y up.
    Canvas(int width, int height, float pixelsPerUnit, Vec2 pivot = {0.5f, 0.5f})
        : w_(width),
          h_(height),
          ppu_(pixelsPerUnit),
          pivot_(pivot),
          px_(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

    View view;

    void paint(const Shape& s, Color c) {
        paint(s, [c](Vec2) { return c; });
    }
    /// `color` is asked for each covered pixel with its local point.
    template <class ColorAt>
    void paint(const Shape& s, ColorAt color) {
        const Vec2 corners[4] = {s.lo, {s.hi.x, s.lo.y}, s.hi, {s.lo.x, s.hi.y}};
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vec2 k : corners) {
            const Vec2 c = toCanvas(k);
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        const float ox = pivot_.x * w_, oy = pivot_.y * h_;
        const int px0 = std::max(0, static_cast<int>(std::floor(x0 * ppu_ + ox)) - 2);
        const int px1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1 * ppu_ + ox)) + 2);
        const int py0 = std::max(0, static_cast<int>(std::floor(h_ - (y1 * ppu_ + oy))) - 2);
        const int py1 = std::min(h_ - 1, static_cast<int>(std::ceil(h_ - (y0 * ppu_ + oy))) + 2);
        const float pixelsPerLocal = ppu_ * view.scale;
        // Local point of a pixel centre: one step right or down moves it by a fixed vector.
        const Vec2 at0 = toLocal(pixelCentre(px0, py0));
        const Vec2 stepX = toLocal(pixelCentre(px0 + 1, py0)) - at0, stepY = toLocal(pixelCentre(px0, py0 + 1)) - at0;
        for (int y = py0; y <= py1; ++y) {
            int same = 0;  // pixels left whose coverage is known to equal `coverage`
            float coverage = 0;
            const Vec2 rowStart = at0 + stepY * static_cast<float>(y - py0);
            for (int x = px0; x <= px1; ++x) {
                const Vec2 local = rowStart + stepX * static_cast<float>(x - px0);
                if (same > 0) {
                    --same;
                } else {
                    const float d = s.distance(local) * pixelsPerLocal;  // pixels
                    coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                    if (s.bounded && std::fabs(d) >= 1.5f) same = static_cast<int>(std::fabs(d) - 0.5f);
                }
                if (coverage <= 0) continue;
                const Color c = color(local);
                const float a = std::clamp(c.a, 0.0f, 1.0f) * coverage;
                float* d = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
                d[0] = c.r * a + d[0] * (1 - a);
                d[1] = c.g * a + d[1] * (1 - a);
                d[2] = c.b * a + d[2] * (1 - a);
                d[3] = a + d[3] * (1 - a);
            }
        }
    }

    /// Straight-alpha RGBA8, as sprites hold them.
    std::shared_ptr<Sprite> toSprite(std::string name) const {
        auto sprite = emptySprite(std::move(name), w_, h_, ppu_, pivot_);
        std::uint8_t* out = sprite->pixels.data();
        for (std::size_t i = 0; i < px_.size(); i += 4) {
            const float a = px_[i + 3];
            if (a < 1e-6f) continue;  // already zero
            const float un = a > 0.9999f ? 255.0f : 255 / a;
            for (int k = 0; k < 3; ++k)
                out[i + k] = static_cast<std::uint8_t>(std::min(px_[i + k] * un, 255.0f) + 0.5f);
            out[i + 3] = static_cast<std::uint8_t>(std::min(a, 1.0f) * 255 + 0.5f);
        }
        return sprite;
    }

private:
    Vec2 pixelCentre(int x, int y) const {
        return {(x + 0.5f - pivot_.x * w_) / ppu_, (h_ - y - 0.5f - pivot_.y * h_) / ppu_};
    }
    Vec2 toCanvas(Vec2 local) const {
        if (view.mirror) local.x = -local.x;
        return view.origin + rotate(local * view.scale, view.degrees);
    }
    Vec2 toLocal(Vec2 canvas) const {
        Vec2 p = rotate(canvas - view.origin, -view.degrees) * (1.0f / view.scale);
        if (view.mirror) p.x = -p.x;
        return p;
    }

    int w_, h_;
    float ppu_;
    Vec2 pivot_;
    std::vector<float> px_;
};

// ---- Pictures drawn when something first needs their pixels ----

/// A sprite of these metrics whose pixels `draw` makes (as a sprite of its own) at the first
/// hasPixels(); until then it costs no drawing and hardly any memory.
SpritePtr onDemand(std::string name, int width, int height, float pixelsPerUnit, Vec2 pivot,
                   std::function<std::shared_ptr<Sprite>()> draw) {
    auto sprite = spriteOf(std::move(name), width, height, pixelsPerUnit, pivot);
    sprite->drawOnDemand([draw = std::move(draw)](Sprite& s) {
        const std::shared_ptr<Sprite> drawn = draw();
        // Pixels laid out otherwise than the sprite the game has placed are kept from it.
        if (drawn->width == s.width && drawn->height == s.height && drawn->pixelsPerUnit == s.pixelsPerUnit &&
            drawn->pivot == s.pivot)
            s.pixels = std::move(drawn->pixels);
    });
    return sprite;
}

/// A sprite that `paint` draws on a canvas of its metrics when its pixels are first needed.
SpritePtr painted(std::string name, int width, int height, float pixelsPerUnit, Vec2 pivot,
                  std::function<void(Canvas&)> paint) {
    return onDemand(name, width, height, pixelsPerUnit, pivot, [=] {
        Canvas c(width, height, pixelsPerUnit, pivot);
        paint(c);
        return c.toSprite(name);
    });
}

// ---- Palette ----

constexpr Color kInk{0.12f, 0.13f, 0.27f};        // outlines, the runner's legs and eyes
constexpr Color kDarkFill{0.09f, 0.095f, 0.15f};  // the dark face
constexpr Color kPale{0.96f, 0.965f, 0.985f};     // the dark face's rim
constexpr Color kWhite{1, 1, 1};
constexpr Color kShade{0.86f, 0.89f, 0.96f};  // the light face's lower half
constexpr Color kBand{1.0f, 0.30f, 0.37f};    // the runner's headband
constexpr Color kCheek{1.0f, 0.62f, 0.66f};

constexpr float kFailureDotDiameter = 5;  // 50 units at scale 10: past the zoomed view's corners

using SceneGeometry::kFloorRadius;
using SceneGeometry::kLinkLength;
using SceneGeometry::kSquareSize;

Color vertical(Color top, Color bottom, float y, float yTop, float yBottom) {
    const float t = std::clamp((yTop - y) / (yTop - yBottom), 0.0f, 1.0f);
    return engine::lerp(top, bottom, t);
}

// ---- Squares and their link lines ----

void drawLightFace(Canvas& c) {
    const float half = kSquareSize / 2, corner = 0.3f, outline = 0.13f;
    c.paint(box({0, 0}, {half, half}, corner), kInk);
    c.paint(box({0, 0}, {half - outline, half - outline}, corner - outline),
            [&](Vec2 p) { return vertical(kWhite, kShade, p.y, 0.15f, -half); });
    // A small ring in the middle, so the face reads as a target even without colour.
    c.paint(ring({0, 0}, 0.17f, 0.045f), kInk.withAlpha(0.35f));
}

Shape darkSilhouette() { return star({0, 0}, 12, 0.86f, 0.64f); }

void drawDarkFace(Canvas& c) {
    c.paint(grow(darkSilhouette(), 0.055f), kPale);
    c.paint(darkSilhouette(), kDarkFill);
    const float k = 0.24f, r = 0.055f;
    c.paint(unite(capsule({-k, -k}, {k, k}, r), capsule({-k, k}, {k, -k}, r)), kPale.withAlpha(0.9f));
}

/// A link line: 24 texels along its length, which is only kLinkLength at scale 1, so the
/// texels across it are dense (ActivateLine stretches the length alone); 0.08 units thick.
SpritePtr makeLine(std::string name, bool dashed) {
    constexpr int kLength = 24;
    constexpr float ppu = kLength / kLinkLength;  // 1200
    constexpr float halfWidth = 0.04f, edge = 0.012f;
    constexpr int kHeight = static_cast<int>(2 * (halfWidth + edge) * ppu) + 4;
    return onDemand(name, kLength, kHeight, ppu, {0, 0.5f}, [=] {
        auto sprite = emptySprite(name, kLength, kHeight, ppu, {0, 0.5f});
        for (int y = 0; y < kHeight; ++y) {
            const float across = std::fabs((y + 0.5f - kHeight / 2.0f) / ppu);
            // Flat middle with a soft edge: stays solid when the texture is drawn only a few pixels wide.
            const float profile = std::clamp((halfWidth + edge - across) / (2 * edge), 0.0f, 1.0f);
            for (int x = 0; x < kLength; ++x) {
                // Four dashes of 4 texels after gaps of 2, so the last dash ends at the centre (the
                // first gap is under the face); fading towards the centre end.
                const bool gap = dashed && (x % 6) < 2;
                const float along = (x + 0.5f) / kLength;
                // Light lines are fainter: many of them meet at the centre.
                const float a = gap ? 0.0f : profile * (dashed ? 0.85f - 0.5f * along : 0.7f - 0.45f * along);
                const Color col = dashed ? kDarkFill : kWhite;
                sprite->setPixel(x, y, col.withAlpha(a));
            }
        }
        return sprite;
    });
}

// ---- The runner ----

struct Pose {
    float bob = 0;                      // body lift, units
    float frontLeg = 0, backLeg = 0;    // degrees from straight down, positive swings forward (+X)
    float frontLift = 0, backLift = 0;  // foot lift, units
    float tail = 0;                     // headband tails: degrees of their droop (0 straight back)
    float tailWave = 0;                 // -1..1, phase of their flutter
    bool blink = false;
};

void drawLeg(Canvas& c, Vec2 hip, float degrees, float lift, Color col) {
    const float len = 0.3f;
    const Vec2 foot = hip + rotate({0, -len}, degrees) + Vec2{0, lift};
    c.paint(capsule(hip, foot, 0.075f), col);
    c.paint(box(foot + Vec2{0.04f, -0.02f}, {0.09f, 0.05f}, 0.05f), col);
}

void drawRunner(Canvas& c, const Pose& pose) {
    const float bob = pose.bob;
    const Color back = engine::lerp(kInk, kWhite, 0.22f);
    // Headband tails behind the head, under everything else.
    const Vec2 knot{-0.28f, 0.93f + bob};
    for (int i = 0; i < 2; ++i) {
        const float droop = pose.tail + (i == 0 ? 8.0f : 30.0f) + pose.tailWave * (i == 0 ? 10.0f : -8.0f);
        const Vec2 mid = knot + rotate({-0.2f, 0}, droop * 0.6f);
        const Vec2 end = mid + rotate({-0.2f, 0}, droop);
        c.paint(unite(capsule(knot, mid, 0.05f), capsule(mid, end, 0.04f)), kBand);
    }
    // Both legs start under the body, so only their lower parts show.
    drawLeg(c, {-0.08f, 0.36f + bob}, pose.backLeg, pose.backLift, back);
    drawLeg(c, {0.08f, 0.36f + bob}, pose.frontLeg, pose.frontLift, kInk);
    // Head and body are one bean: a thick outline, white inside.
    const Shape bean = capsule({0, 0.6f + bob}, {0, 0.8f + bob}, 0.34f);
    c.paint(grow(bean, 0.055f), kInk);
    c.paint(bean, [&](Vec2 p) { return vertical(kWhite, kShade, p.y, 0.7f + bob, 0.3f + bob); });
    c.paint(intersect(box({0, 0.95f + bob}, {0.4f, 0.065f}), bean), kBand);
    const float eyeY = 0.77f + bob;
    for (float ex : {0.1f, 0.24f}) {
        if (pose.blink) {
            c.paint(capsule({ex - 0.035f, eyeY}, {ex + 0.035f, eyeY}, 0.022f), kInk);
        } else {
            c.paint(box({ex, eyeY}, {0.042f, 0.065f}, 0.042f), kInk);
            c.paint(circle({ex + 0.014f, eyeY + 0.025f}, 0.016f), kWhite);
        }
    }
    c.paint(circle({0.27f, 0.65f + bob}, 0.045f), kCheek.withAlpha(0.8f));
}

constexpr float kRunnerPpu = 128;
constexpr int kRunnerSize = 192;                 // 1.5 units square
constexpr Vec2 kRunnerPivot{0.5f, 0.1f / 1.5f};  // the feet, 0.1 units above the bottom edge

Pose walkPose(int frame, int frames) {
    const float phase = 2 * engine::kPi * static_cast<float>(frame) / frames;
    Pose p;
    p.bob = 0.035f * std::fabs(std::cos(phase));
    p.frontLeg = 32 * std::sin(phase);
    p.backLeg = -32 * std::sin(phase);
    p.frontLift = 0.07f * std::max(0.0f, std::cos(phase));
    p.backLift = 0.07f * std::max(0.0f, -std::cos(phase));
    p.tail = 10;
    p.tailWave = std::sin(phase * 2);
    return p;
}

Pose jumpPose() {
    Pose p;
    p.bob = 0.06f;
    p.frontLeg = 55;
    p.frontLift = 0.1f;
    p.backLeg = -25;
    p.tail = -40;  // streaming back and down as the runner rises
    return p;
}

SpritePtr runnerSprite(std::string name, const Pose& pose) {
    return painted(std::move(name), kRunnerSize, kRunnerSize, kRunnerPpu, kRunnerPivot,
                   [=](Canvas& c) { drawRunner(c, pose); });
}

// ---- Effects ----

SpritePtr makeSoftDot() {
    return painted("softDot", 64, 64, 64, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(circle({0, 0}, 0.5f), [](Vec2 p) {
            const float t = std::clamp(1 - length(p) / 0.5f, 0.0f, 1.0f);
            return kWhite.withAlpha(std::min(1.0f, t * t * 1.6f + 0.15f * t));
        });
    });
}

SpritePtr makeWaveRing() {
    return painted("waveRing", 128, 128, 128, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(ring({0, 0}, 0.45f, 0.035f), kWhite);
    });
}

SpritePtr makeAirParticle() {
    return painted("airParticle", 48, 48, 48, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(circle({0, 0}, 0.3f),
                [](Vec2 p) { return kWhite.withAlpha(0.45f * std::max(0.0f, 1 - length(p) / 0.3f)); });
        c.paint(star({0, 0}, 4, 0.48f, 0.11f), kWhite);
    });
}

/// The slash is one crescent swept clockwise from `kSlashStart` through `kSlashSweep` degrees,
/// thickest half-way; a frame shows the part between `tail` and `head` (0..1 along the sweep).
constexpr float kSlashStart = 150, kSlashSweep = 210, kSlashRadius = 0.38f, kSlashWidth = 0.1f;

float slashAt(float along) {
    const float a = std::clamp(along, 0.0f, 1.0f);
    return 4 * a * (1 - a);
}

SpritePtr slashFrame(int index, float tail, float head, float alpha) {
    return painted("slash" + std::to_string(index), 128, 128, 128, {0.5f, 0.5f}, [=](Canvas& c) {
        auto alongOf = [](Vec2 p) {
            const float a = std::atan2(p.y, p.x) / kDegToRad;
            return std::fmod(kSlashStart - a + 720.0f, 360.0f) / kSlashSweep;
        };
        auto radiusAt = [](float along) { return kSlashRadius + 0.04f * slashAt(along); };
        const Vec2 headPoint = polar(radiusAt(head), kSlashStart - kSlashSweep * head);
        const float headWidth = kSlashWidth * slashAt(head);
        const Shape crescent{[=](Vec2 p) {
                                 const float along = alongOf(p);
                                 if (along < tail || along > head) return length(p - headPoint) - headWidth;
                                 return std::min(std::fabs(length(p) - radiusAt(along)) - kSlashWidth * slashAt(along),
                                                 length(p - headPoint) - headWidth);
                             },
                             {-0.5f, -0.5f},
                             {0.5f, 0.5f},
                             false};
        // Brightest at the head, fading back along the trail.
        auto shade = [=](Vec2 p) {
            const float t = head > tail ? std::clamp((alongOf(p) - tail) / (head - tail), 0.0f, 1.0f) : 1.0f;
            return kWhite.withAlpha(alpha * (0.45f + 0.55f * t));
        };
        c.paint(crescent, shade);
    });
}

std::vector<SpritePtr> makeSlash() {
    const float heads[] = {0.3f, 0.65f, 0.9f, 1.0f, 1.0f, 1.0f};
    const float tails[] = {0.0f, 0.0f, 0.1f, 0.3f, 0.5f, 0.7f};
    const float alphas[] = {1, 1, 1, 0.85f, 0.6f, 0.35f};
    std::vector<SpritePtr> frames;
    for (int i = 0; i < 6; ++i) frames.push_back(slashFrame(i, tails[i], heads[i], alphas[i]));
    return frames;
}

/// A white sprite of even size whose alpha depends only on the distance from its centre (world
/// units): one quadrant is worked out and mirrored into the other three.
template <class AlphaAt>
SpritePtr radialSprite(std::string name, int size, float pixelsPerUnit, AlphaAt alphaAt) {
    return onDemand(name, size, size, pixelsPerUnit, {0.5f, 0.5f}, [=] {
        auto sprite = emptySprite(name, size, size, pixelsPerUnit, {0.5f, 0.5f});
        for (std::size_t i = 0; i < sprite->pixels.size(); i += 4)
            sprite->pixels[i] = sprite->pixels[i + 1] = sprite->pixels[i + 2] = 255;
        const int half = size / 2;
        for (int y = 0; y < half; ++y) {
            for (int x = 0; x < half; ++x) {
                const float r = std::hypot(x + 0.5f, y + 0.5f) / pixelsPerUnit;
                const auto a = static_cast<std::uint8_t>(std::clamp(alphaAt(r), 0.0f, 1.0f) * 255 + 0.5f);
                for (const int py : {half + y, half - 1 - y})
                    for (const int px : {half + x, half - 1 - x})
                        sprite->pixels[(static_cast<std::size_t>(py) * size + px) * 4 + 3] = a;
            }
        }
        return sprite;
    });
}

/// `r` inside an edge at `radius`, smoothed over one pixel.
float inside(float r, float radius, float pixelsPerUnit) {
    return std::clamp((radius - r) * pixelsPerUnit + 0.5f, 0.0f, 1.0f);
}

SpritePtr makeFloor() {
    constexpr float ppu = 64, width = 0.12f, margin = 0.1f;
    const int size = 2 * static_cast<int>(std::ceil((kFloorRadius + margin) * ppu));
    // The disc's outer edge is the line's; inside the line it is faint.
    return radialSprite("floor", size, ppu, [](float r) {
        return inside(r, kFloorRadius, ppu) * engine::lerp(0.9f, 0.12f, inside(r, kFloorRadius - width, ppu));
    });
}

SpritePtr makeFailureDot() {
    constexpr float ppu = 256 / kFailureDotDiameter;
    return radialSprite("failureDot", 256, ppu,
                        [](float r) { return inside(r, kFailureDotDiameter / 2 - 0.5f / ppu, ppu); });
}

// ---- Button faces: glyph shapes inside a square of side 2 (local -1..1) ----

Shape chevron(bool right) {
    const float s = right ? 1.0f : -1.0f;
    return unite(capsule({-0.18f * s, 0.55f}, {0.3f * s, 0}, 0.13f),
                 capsule({0.3f * s, 0}, {-0.18f * s, -0.55f}, 0.13f));
}

Shape gear() {
    std::vector<Shape> parts{circle({0, 0}, 0.5f)};
    for (int i = 0; i < 8; ++i) {
        const float a = 45.0f * i;
        parts.push_back(box(polar(0.6f, a), {0.16f, 0.13f}, 0.04f, a));
    }
    return subtract(unite(std::move(parts)), circle({0, 0}, 0.2f));
}

Shape heart() {
    // A square turned 45 degrees with a round lobe on each upper side.
    const float h = 0.37f;
    const Vec2 c{0, -0.12f};
    const float off = h / std::sqrt(2.0f);
    return unite(box(c, {h, h}, 0.04f, 45), unite(circle(c + Vec2{-off, off}, h), circle(c + Vec2{off, off}, h)));
}

Shape podium() {
    const float w = 0.18f, bottom = -0.6f;
    auto bar = [&](float x, float height) { return box({x, bottom + height / 2}, {w, height / 2}, 0.05f); };
    return unite({bar(-0.42f, 0.7f), bar(0, 1.05f), bar(0.42f, 0.45f), star({0, 0.72f}, 5, 0.2f, 0.08f)});
}

Shape shareGlyph() {
    const Vec2 a{0.4f, 0.45f}, b{-0.42f, 0}, c{0.4f, -0.45f};
    return unite({circle(a, 0.19f), circle(b, 0.19f), circle(c, 0.19f), capsule(a, b, 0.065f), capsule(b, c, 0.065f)});
}

Shape grid() {
    std::vector<Shape> cells;
    for (float x : {-0.33f, 0.33f})
        for (float y : {-0.33f, 0.33f}) cells.push_back(box({x, y}, {0.25f, 0.25f}, 0.08f));
    return unite(std::move(cells));
}

Shape speaker() {
    return grow(unite(box({-0.5f, 0}, {0.12f, 0.16f}),
                      polygon({{-0.42f, 0.16f}, {-0.06f, 0.46f}, {-0.06f, -0.46f}, {-0.42f, -0.16f}})),
                0.04f);
}

/// A round button face: an opaque white disc filling the picture with the glyph in ink. Opaque,
/// because the folded settings column stacks its buttons behind the settings button.
SpritePtr icon(std::string name, const Shape& glyph) {
    return painted(std::move(name), 128, 128, 64, {0.5f, 0.5f}, [=](Canvas& c) {
        c.paint(circle({0, 0}, 0.98f), kWhite);
        c.paint(placed(glyph, {0, 0}, 0.6f), kInk);
    });
}

/// A video camera: a rounded body with its lens cone on the right.
Shape videoCamera() {
    return unite(box({-0.22f, 0}, {0.46f, 0.34f}, 0.1f),
                 grow(polygon({{0.28f, 0.1f}, {0.66f, 0.32f}, {0.66f, -0.32f}, {0.28f, -0.1f}}), 0.03f));
}

/// The "Skip level" offer: a white pill, 3.75 : 1 like the button it sits on (local -3.75..3.75
/// by -1..1), with the video icon at its left end; the caption is a text on the button, right of
/// the icon (the left 28 % of the pill is the icon's).
SpritePtr unlockPill() {
    return painted("iconUnlock", 480, 128, 64, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(box({0, 0}, {3.7f, 0.96f}, 0.96f), kWhite);
        c.paint(placed(videoCamera(), {-2.75f, 0}, 0.95f), kInk);
    });
}

/// A hand pointing down with its finger pressing, two ripples under the fingertip; white with an
/// ink outline, so it reads over any background colour. Local -1..1.
SpritePtr pressingFinger() {
    return painted("hintFinger", 256, 256, 128, {0.5f, 0.5f}, [](Canvas& c) {
        const Vec2 tip{0, -0.56f};
        // Index finger down, the other three folded under the palm on its right, thumb on its left.
        const Shape hand =
            unite({capsule(tip + Vec2{0, 0.13f}, {0, 0.22f}, 0.13f), box({0.2f, 0.4f}, {0.3f, 0.3f}, 0.16f),
                   circle({0.25f, 0.12f}, 0.12f), circle({0.43f, 0.16f}, 0.11f),
                   capsule({-0.06f, 0.48f}, {-0.2f, 0.22f}, 0.1f), box({0.2f, 0.8f}, {0.27f, 0.09f}, 0.04f)});
        c.paint(grow(hand, 0.06f), kInk);
        c.paint(hand, kWhite);
        for (float r : {0.2f, 0.34f}) {
            const Shape ripple = arc(tip, r, 0.035f, 200, 340);
            c.paint(grow(ripple, 0.04f), kInk);
            c.paint(ripple, kWhite);
        }
    });
}

ButtonIcons makeIcons() {
    ButtonIcons i;
    i.previous = icon("iconPrevious", chevron(false));
    i.next = icon("iconNext", chevron(true));
    i.settings = icon("iconSettings", gear());
    i.unlock = unlockPill();
    i.like = icon("iconLike", heart());
    i.leaderboard = icon("iconLeaderboard", podium());
    i.rate = icon("iconRate", grow(star({0, 0.03f}, 5, 0.68f, 0.29f), 0.05f));
    i.share = icon("iconShare", shareGlyph());
    i.moreGames = icon("iconMoreGames", grid());
    i.soundOn =
        icon("iconSoundOn",
             unite({speaker(), arc({-0.02f, 0}, 0.3f, 0.065f, -45, 45), arc({-0.02f, 0}, 0.56f, 0.065f, -50, 50)}));
    i.soundOff = icon("iconSoundOff", unite({speaker(), capsule({0.22f, 0.22f}, {0.62f, -0.22f}, 0.075f),
                                             capsule({0.22f, -0.22f}, {0.62f, 0.22f}, 0.075f)}));
    return i;
}

// ---- The desktop icon: the ring of squares around the floor, the runner on top ----

std::shared_ptr<Sprite> paintAppIcon(int side, IconShape shape) {
    // The ring's radius of 10 units is 100 pixels at 256 x 256; a full-bleed icon keeps the same
    // picture within the middle 80 % of its side.
    const bool fullBleed = shape == IconShape::FullBleed;
    const float ppu = side / (fullBleed ? 32.0f : 25.6f);
    Canvas c(side, side, ppu);
    const Color top{0.32f, 0.80f, 0.98f}, bottom{0.55f, 0.42f, 0.98f};
    const Shape tile = fullBleed ? box({0, 0}, {16.5f, 16.5f}) : box({0, 0}, {12.4f, 12.4f}, 3.0f);
    c.paint(tile, [&](Vec2 p) { return vertical(top, bottom, p.y, fullBleed ? 16 : 12, fullBleed ? -16 : -12); });
    constexpr float radius = 9.2f, scale = 1.9f;
    for (int i = 0; i < 8; ++i) {
        const float a = 67.5f + 45.0f * i;
        const bool dark = i % 4 == 2;
        c.view = {polar(radius, a), scale, a - 90.0f};
        // Link line towards the centre first, under the face.
        const Vec2 inward = {0, -radius / scale};
        if (dark)
            c.paint(capsule({0, 0}, inward, 0.08f), kDarkFill.withAlpha(0.35f));
        else
            c.paint(capsule({0, 0}, inward, 0.08f), kWhite.withAlpha(0.45f));
        if (dark)
            drawDarkFace(c);
        else
            drawLightFace(c);
    }
    c.view = {};
    c.paint(circle({0, 0}, kFloorRadius - 0.25f), kWhite.withAlpha(0.15f));
    c.paint(ring({0, 0}, kFloorRadius - 0.2f, 0.2f), kWhite);
    c.view = {{0, kFloorRadius}, 3.8f, 0};
    drawRunner(c, walkPose(1, 6));
    return c.toSprite("appIcon");
}

}  // namespace

SpritePtr drawAppIcon(int side, IconShape shape) { return paintAppIcon(side, shape); }

namespace {

// ---- Scenery: white pictures with soft alpha, computed per pixel ----

/// A row of hills: the ridge is a sum of broad bumps (widths in units, heights up to `peak`),
/// smoothed over one pixel, the alpha fading out over the lowest `mist` units.
SpritePtr makeHills(std::string name, float peak, float phase, float mist) {
    // Only as tall as the ridge can reach: the software renderer pays for every pixel drawn.
    constexpr float ppu = 16, width = 32;
    const int w = static_cast<int>(width * ppu), h = static_cast<int>(std::ceil((peak + 0.1f) * ppu));
    return onDemand(name, w, h, ppu, {0.5f, 0}, [=] {
        auto sprite = emptySprite(name, w, h, ppu, {0.5f, 0});
        // The ridge's height depends only on x: once per column, not once per pixel.
        std::vector<float> ridges(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            const float wx = (x + 0.5f) / ppu;
            ridges[static_cast<std::size_t>(x)] =
                peak * (0.62f + 0.22f * std::sin(wx * 0.42f + phase) + 0.12f * std::sin(wx * 0.93f + 2.1f * phase) +
                        0.04f * std::sin(wx * 2.3f));
        }
        for (int y = 0; y < h; ++y) {
            const float wy = (h - y - 0.5f) / ppu;  // units above the foot
            const float fade = std::clamp(wy / mist, 0.0f, 1.0f);
            for (int x = 0; x < w; ++x) {
                const float ridge = ridges[static_cast<std::size_t>(x)];
                const float a = std::clamp((ridge - wy) * ppu + 0.5f, 0.0f, 1.0f) * fade * fade * (3 - 2 * fade);
                std::uint8_t* px = &sprite->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<std::uint8_t>(a * 255 + 0.5f);
            }
        }
        return sprite;
    });
}

SpritePtr makeBackdrop() {
    constexpr int size = 128;
    constexpr float turn = 2 * engine::kPi / size;
    return onDemand("backdrop", size, size, size, {0.5f, 0.5f}, [] {
        auto sprite = emptySprite("backdrop", size, size, size, {0.5f, 0.5f});
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Whole numbers of waves across the tile in both directions: the edges meet.
                const float wave = 0.5f + 0.5f * std::sin(turn * (2 * x + y));
                const float swell = 0.5f + 0.5f * std::sin(turn * (x - 2 * y) + 1.3f);
                const float a = 0.55f + 0.3f * wave * wave + 0.15f * swell;
                std::uint8_t* px = &sprite->pixels[(static_cast<std::size_t>(y) * size + x) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
            }
        return sprite;
    });
}

SpritePtr makeStripFade() {
    constexpr int w = 4, h = 64;
    constexpr float solid = 0.6f;  // of the height, from the top
    return onDemand("stripFade", w, h, h, {0.5f, 0.5f}, [] {
        auto sprite = emptySprite("stripFade", w, h, h, {0.5f, 0.5f});
        for (int y = 0; y < h; ++y) {
            const float down = (y + 0.5f) / h;  // 0 at the top row
            const float t = std::clamp((down - solid) / (1 - solid), 0.0f, 1.0f);
            const float a = 1 - t * t * (3 - 2 * t);
            for (int x = 0; x < w; ++x) {
                std::uint8_t* px = &sprite->pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<std::uint8_t>(a * 255 + 0.5f);
            }
        }
        return sprite;
    });
}

SpritePtr makeSparkle(int points) {
    return painted("sparkle" + std::to_string(points), 64, 64, 64, {0.5f, 0.5f}, [=](Canvas& c) {
        c.paint(circle({0, 0}, 0.3f),
                [](Vec2 p) { return kWhite.withAlpha(0.35f * std::max(0.0f, 1 - length(p) / 0.3f)); });
        c.paint(star({0, 0}, points, 0.48f, 0.16f), kWhite.withAlpha(0.85f));
    });
}

SpritePtr makeBeacon() {
    return painted("beacon", 48, 128, 80, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(unite(circle({0, -0.5f}, 0.28f), polygon({{-0.26f, -0.42f}, {0, 0.78f}, {0.26f, -0.42f}})), [](Vec2 p) {
            return kWhite.withAlpha(engine::lerp(0.9f, 0.35f, std::clamp((p.y + 0.8f) / 1.6f, 0.0f, 1.0f)));
        });
    });
}

SpritePtr makeCloud() {
    return painted("cloud", 256, 128, 64, {0.5f, 0.5f}, [](Canvas& c) {
        c.paint(unite({circle({-1.1f, -0.25f}, 0.6f), circle({-0.3f, 0.1f}, 0.8f), circle({0.6f, 0.15f}, 0.7f),
                       circle({1.3f, -0.3f}, 0.5f), box({0.1f, -0.55f}, {1.4f, 0.3f}, 0.3f)}),
                kWhite);
    });
}

SpritePtr makeHaloDot() {
    return painted("haloDot", 16, 16, 32, {0.5f, 0.5f}, [](Canvas& c) { c.paint(circle({0, 0}, 0.16f), kWhite); });
}

SceneryArt makeScenery() {
    SceneryArt art;
    // Far pair tallest, near row lowest; the near rows fade out sooner, so the foot of the screen
    // stays clear.
    art.hills = {makeHills("hillsFarLeft", 5.6f, 0.4f, 3.2f), makeHills("hillsFarRight", 5.2f, 2.3f, 3.2f),
                 makeHills("hillsMiddle", 4.2f, 4.1f, 2.8f), makeHills("hillsNear", 3.2f, 5.6f, 2.4f)};
    art.backdrop = makeBackdrop();
    art.sparkles = {makeSparkle(4), makeSparkle(5), makeSparkle(6)};
    art.beacon = makeBeacon();
    art.cloud = makeCloud();
    art.haloDot = makeHaloDot();
    art.stripFade = makeStripFade();
    art.fadeCover = Sprite::create("fadeCover", 4, 4, 100, {0.5f, 0.5f}, Color::black());
    return art;
}

}  // namespace

Artwork makeArtwork() {
    Artwork art;
    art.floor = makeFloor();
    // 1.5 units: the 1.4 face and its smoothing; 1.875 units: the star's tips and rim.
    art.squareLight = painted("squareLight", 192, 192, 128, {0.5f, 0.5f}, drawLightFace);
    art.squareDark = painted("squareDark", 240, 240, 128, {0.5f, 0.5f}, drawDarkFace);
    art.lineLight = makeLine("lineLight", false);
    art.lineDark = makeLine("lineDark", true);

    constexpr int kWalkFrames = 6;
    for (int i = 0; i < kWalkFrames; ++i)
        art.runnerWalk.push_back(runnerSprite("runnerWalk" + std::to_string(i), walkPose(i, kWalkFrames)));
    art.runnerJump = runnerSprite("runnerJump", jumpPose());

    art.airParticle = makeAirParticle();
    art.softDot = makeSoftDot();
    art.waveRing = makeWaveRing();
    art.slash = makeSlash();
    art.failureDot = makeFailureDot();
    art.icons = makeIcons();
    // As drawAppIcon(256) lays it out.
    art.appIcon =
        onDemand("appIcon", 256, 256, 256 / 25.6f, {0.5f, 0.5f}, [] { return paintAppIcon(256, IconShape::Rounded); });
    art.hintFinger = pressingFinger();
    art.scenery = makeScenery();
    return art;
}

std::vector<engine::SpritePtr> everySprite(const Artwork& art) {
    std::vector<engine::SpritePtr> all = {art.floor,      art.squareLight, art.squareDark, art.lineLight,
                                          art.lineDark,   art.runnerJump,  art.airParticle, art.softDot,
                                          art.waveRing,   art.failureDot,  art.hintFinger};
    const ButtonIcons& i = art.icons;
    all.insert(all.end(), {i.previous, i.next, i.settings, i.unlock, i.like, i.leaderboard, i.rate, i.share,
                           i.moreGames, i.soundOn, i.soundOff});
    const SceneryArt& s = art.scenery;
    all.insert(all.end(), {s.backdrop, s.beacon, s.cloud, s.haloDot, s.fadeCover, s.stripFade});
    for (const auto* frames : {&art.runnerWalk, &art.slash, &s.hills, &s.sparkles})
        all.insert(all.end(), frames->begin(), frames->end());
    return all;
}

const Artwork& artwork() {
    static const Artwork art = makeArtwork();
    return art;
}

}  // namespace app
