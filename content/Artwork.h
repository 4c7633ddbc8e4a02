#pragma once
// The game's pictures, drawn by code: anti-aliased shapes from signed distances, so the same
// seedless code gives the same pixels every time. artwork() lays every sprite out at once (size,
// pixels per unit, pivot: all that layout and colliders read) and draws a sprite's pixels only when
// something first asks for them (Sprite::hasPixels(), from any thread): a headless run without a
// picture draws none. Drawing them all takes some 30 ms of CPU, so the window's run draws them on
// another core while the window opens (app/Runner.cpp); a backend may also draw them in the order
// it likes by asking each sprite.
//
// Sizes are in world units at scale 1, to the scene's geometry (game/SceneGeometry.h). Pixels are
// straight-alpha RGBA8.
#include <vector>

#include "engine/render/Sprite.h"

namespace app {

/// Local rotation (degrees) of a link line's object under its square: the line sprite runs along
/// its own +X, the square's +Y points at the ring's centre.
constexpr float kLinkLineRotation = 90.0f;

struct ButtonIcons {
    engine::SpritePtr previous, next, settings, unlock, like, leaderboard, rate, share, moreGames, soundOn, soundOff;
};

/// The scenery behind the game: white pictures (their renderers' colours tint them) with soft
/// alpha, so that over any background colour they only lighten it a little.
struct SceneryArt {
    /// Four rows of soft hills, 32 units wide and up to 5.6 tall, pivot at the bottom centre; each
    /// fades out towards its foot, so the bottom of the screen keeps the background colour. The
    /// first two are the tallest (the far pair), the last the lowest (the near row).
    std::vector<engine::SpritePtr> hills;
    /// A 128 x 128 tile of soft diagonal waves that repeats seamlessly both ways (the gradient
    /// backdrop scrolls it); 1 unit at scale 1.
    engine::SpritePtr backdrop;
    /// Sparkles of four, five and six points, 1 unit across, pivot at the centre.
    std::vector<engine::SpritePtr> sparkles;
    /// A slim drop 0.6 wide and 1.6 tall, its point on +Y (turned to face the ring's centre).
    engine::SpritePtr beacon;
    /// A soft cloud 4 units wide, pivot at the centre.
    engine::SpritePtr cloud;
    /// A small dot 0.32 units across: the ring's halo is a circle of them.
    engine::SpritePtr haloDot;
    /// 4 x 4 opaque black pixels: the start-up cover, stretched over the screen.
    engine::SpritePtr fadeCover;
    /// White, opaque over its top 60 % and fading smoothly to clear at its foot (4 x 64 pixels):
    /// the top strip behind the interface, which so has no hard lower edge.
    engine::SpritePtr stripFade;
};

struct Artwork {
    /// Ring line whose outer edge is at the floor radius, over a faint disc; pivot at the centre.
    engine::SpritePtr floor;
    /// Light face: white rounded square with a thick dark outline (the runner slashes these).
    engine::SpritePtr squareLight;
    /// Dark face: near-black eight-pointed star with a pale rim and an X (these end the attempt).
    engine::SpritePtr squareDark;
    /// Link lines, pivot at the left end, the link length long: light solid, dark dashed.
    engine::SpritePtr lineLight, lineDark;

    /// Whole-character frames (legs, body, head, eyes), 1.5 units square, pivot at the feet,
    /// head towards +Y, facing +X: the walk cycle ("GuyAnimLegs") and the jump pose ("Idle"). The
    /// body is about 0.8 wide and 1.2 tall, its middle 0.6 above the feet.
    std::vector<engine::SpritePtr> runnerWalk;
    engine::SpritePtr runnerJump;
    float runnerWalkFrameDuration = 0.07f;  // seconds per walk frame

    engine::SpritePtr airParticle;  // four-pointed sparkle trailing the runner in the air
    engine::SpritePtr softDot;      // explosion particle: white dot fading to its edge
    engine::SpritePtr waveRing;     // wave particle: thin white ring

    /// The slash sweep, one play of the frames; about 1 unit across, pivot at the centre.
    std::vector<engine::SpritePtr> slash;
    float slashFrameDuration = 0.05f;  // seconds per slash frame

    /// Filled white circle 5 units across: grown to scale 10 about the ring's centre it covers the
    /// view zoomed in on the runner.
    engine::SpritePtr failureDot;

    /// Button faces: ink glyphs on opaque white discs, 128 x 128; the unlock offer is a 480 x 128
    /// pill, the shape of its wide button, with a video icon at its left end.
    ButtonIcons icons;
    /// The first lesson's pressing finger: a hand pointing down, ripples under the fingertip;
    /// 256 x 256, white with an ink outline.
    engine::SpritePtr hintFinger;
    /// 256 x 256 picture of the ring and the runner for the desktop.
    engine::SpritePtr appIcon;
    SceneryArt scenery;
};

/// Lays every sprite out anew, its pixels to be drawn on demand.
Artwork makeArtwork();
/// Laid out once, on first use, and shared afterwards (each sprite's pixels drawn once too).
const Artwork& artwork();
/// Every picture the game can show (not the desktop icon), each once: what a drawing backend that
/// keeps its own copies (the page's textures) makes ready before the first frame.
std::vector<engine::SpritePtr> everySprite(const Artwork& art);

/// How the icon fills its square: a rounded tile with clear corners (the desktop's), or the tile
/// to every edge with the picture inside the middle 80 % (a home screen's mask may cut the rest).
enum class IconShape { Rounded, FullBleed };
/// The desktop icon at side x side pixels (appIcon is the one at 256).
engine::SpritePtr drawAppIcon(int side, IconShape shape = IconShape::Rounded);

}  // namespace app
