// The game's scenes built in code, as a scene file would hold them.
//
// World space as game/SceneGeometry.h has it: the ring's pivot at the origin, squares up to 10
// units out, the camera looking down +z. Lower z is nearer the camera; sorting orders decide first.
//
// The game screen is laid out in reference pixels of a 1080 x 1920 canvas scaled by height, origin
// bottom-left, y up. Every button sits in a strip that the attempt controller's play-area test
// ignores: the top tenth of the screen (192 reference pixels on any screen) or the right tenth (at
// least 108 reference pixels, more on wider screens). The rate popup stands in the middle, on a
// backdrop that takes every press while it is shown (the touch input is blocked then anyway).
//
// Each scene's first object carries the pointer router, so that presses on the UI are taken
// before the touch input reads them (engine/ui/PointerRouter.h).
#include "content/GameScene.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/Artwork.h"
#include "content/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/Text.h"
#include "game/AutoDestroyParticle.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"
#include "game/LevelManager.h"
#include "game/PlayerManager.h"
#include "game/PoolSystem.h"
#include "game/SceneGeometry.h"
#include "game/SlashDestroyer.h"
#include "input/InputTouch.h"
#include "scenery/AnimCameraColor.h"
#include "scenery/AnimateMontain.h"
#include "scenery/ChangeMaterialColor.h"
#include "scenery/ChangeSprite.h"
#include "scenery/DoRotationCenter.h"
#include "scenery/DotPhareLookAt.h"
#include "scenery/MoveRandom.h"
#include "scenery/RotationBackgroundRandom.h"
#include "scenery/SavePosition.h"
#include "scenery/SpriteChanger.h"
#include "scenery/StretchToView.h"
#include "scenery/UpdateColorEqualCamColor.h"
#include "scenery/blockBehavior.h"
#include "scenery/fade.h"
#include "services/Constant.h"
#include "services/Links.h"
#include "services/RunContext.h"
#include "services/SoundManager.h"
#include "social/LEADERBOARDIDS.h"
#include "social/LeaderboardInit.h"
#include "ui/ButtonStart.h"
#include "ui/CanvasManager.h"
#include "ui/HowToPlayHint.h"
#include "ui/OpenLeaderboard.h"
#include "ui/OpenMoreGames.h"
#include "ui/PauseScreen.h"
#include "ui/RateUsManager.h"
#include "ui/SetText.h"
#include "ui/UnsavedNotice.h"

namespace {

// ---- Every number of the scenes, in one place ---------------------------------------------------
namespace layout {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Runner. The root sits on the floor circle; the collider is a little smaller than the body so
// that a contact is a visible touch. The body's pivot is at its feet, so it stands on the floor
// and faces the ring (local +y points away from the centre); its middle is half a body above the
// feet.
constexpr Vec3 kBodyCentre{0, 0.6f, 0};
constexpr float kRunnerColliderRadius = 0.5f;  // centred on the body's middle
constexpr int kRunnerSortingOrder = 20;

// In-air trail under the runner's feet.
constexpr float kTrailRate = 40;
constexpr float kTrailLifetime = 0.3f;
constexpr float kTrailSize = 0.25f;

// Squares: the box collider as large as the light face. The faces and lines carry their own
// colours (content/Artwork.h): drawn untinted.
constexpr Color kSquareTint{1, 1, 1, 1};
// Under the link lines (sorting order 0) and the squares.
constexpr int kFloorSortingOrder = -1;

// Effects: short bursts that die out in about 0.6 s.
constexpr float kEffectSeconds = 0.6f;
constexpr int kExplosionBurst = 18;
constexpr float kExplosionSpeedMin = 3, kExplosionSpeedMax = 7;
constexpr int kWaveBurst = 32;
constexpr float kWaveSpeed = 9;
constexpr int kEffectSortingOrder = 30;

// Slash: drawn at local scale (2, 2, 1) on the runner, so about 2 units across on screen.
constexpr int kSlashSortingOrder = 40;

// Failure dot: in front of everything at the centre; grows to scale 10 (50 units) at the end of a
// failure, enough to cover the zoomed view around the runner anywhere on the ring.
constexpr float kGameOverDotDiameter = 5;
constexpr Vec3 kGameOverDotPosition{0, 0, -5};
constexpr int kGameOverDotSortingOrder = 100;
constexpr Color kGameOverDotColor{0.08f, 0.08f, 0.12f, 1};

// Game screen, reference pixels. Every canvas keeps the reference width (Canvas::keepReferenceWidth):
// the layout is always 1080 reference pixels across, a third of a screen pixel each on a 360-pixel
// phone, and a taller screen only adds height. Every button is at least 132 across (44 screen
// pixels there) and at least 38 from the edges (12 pixels there). Top strip: previous and next
// mirrored about the centre, the label between them (wide enough for "Level 888 / 999"), the
// unlock offer under the label. Right edge: the settings column, under the next button.
constexpr Vec2 kReferenceResolution{1080, 1920};
constexpr float kTopStrip = 420;
constexpr Vec2 kLevelButtonSize{192, 192};  // shown at scale 0.7 (CanvasManager): 134 across
constexpr Vec2 kPreviousOffset{110, -110};  // from the top-left corner
constexpr Vec2 kNextOffset{-110, -110};     // from the top-right corner
constexpr Vec2 kLevelTextOffset{0, -110};   // from the top centre
constexpr Vec2 kLevelTextSize{560, 90};
constexpr float kLevelTextFontSize = 56;
constexpr Vec2 kUnlockOffset{0, -256};
constexpr Vec2 kUnlockSize{360, 132};
// The column's cells are 43 units, the folded spacing -43 stacks them exactly; the column object
// is scaled by 3.2, so a cell is 138 reference pixels on screen, 38 from the right edge, its top
// 28 under the next button.
constexpr float kColumnCell = 43;
constexpr float kColumnScale = 3.2f;
constexpr Vec2 kColumnMargin{38, 210};  // from the top-right corner to the column's top-right
constexpr float kColumnOpenSpacing = 10;
constexpr int kColumnButtons = 7;  // settings, like, leaderboard, rate, share, more games, sound
constexpr Color kButtonColor{1, 1, 1, 0.9f};
constexpr Color kSoundOffColor{1, 1, 1, 0.35f};

// Theme: the palette the scenery cycles through, and the named colours.
constexpr Color kPalette[] = {
    {1.00f, 0.36f, 0.42f, 1},  // coral
    {1.00f, 0.70f, 0.20f, 1},  // amber
    {0.22f, 0.84f, 0.60f, 1},  // mint
    {0.28f, 0.64f, 1.00f, 1},  // sky
    {0.70f, 0.45f, 1.00f, 1},  // lilac
    {1.00f, 0.50f, 0.72f, 1},  // rose
    {0.18f, 0.78f, 0.82f, 1},  // teal
};
constexpr Color kFailColor{0.95f, 0.25f, 0.30f, 1};
constexpr Color kSuccessColor{0.25f, 0.85f, 0.50f, 1};
constexpr Color kBackgroundColor = kPalette[3];
const char* const kLeaderboardId = "org.rimwhirl.levels";

// Scenery, all behind the floor (sorting order -1) and farther than the ring (z 0): white
// pictures tinted to a low alpha, so they only lighten the drifting background a little and the
// light and dark squares keep their contrast. Farthest first.
// The gradient backdrop: the repeating tile stretched over the view (wide enough for a landscape
// window), down to y = -17 where the hills cover its edge; the bottom of the screen keeps the plain
// background colour.
constexpr Vec3 kBackdropPosition{0, 2, 9};
constexpr Vec3 kBackdropScale{72, 38, 1};
constexpr int kBackdropSortingOrder = -60;
constexpr Color kBackdropTint{1, 1, 1, 0.3f};
// The dots around the ring turn with it; named "Circle", which the beacons look for.
constexpr Vec3 kHaloPosition{0, 0, 8};
constexpr int kHaloSortingOrder = -55;
constexpr int kHaloDots = 24;
constexpr float kHaloRadius = 12;
constexpr Color kHaloTint{1, 1, 1, 0.22f};
// The hills: a far pair, a middle and a near row; their sway keeps them near these places (the
// swaying moves the far pair about x -3.6..-1.5 and 1.9..4.2, local y -0.6..-0.2; the middle in
// world x -1.4..1.4, y -1.25..-1.03; the near row in world x -0.3..0.3, y -1.74..0). The feet stay
// at or above the bottom of the screen (y -20).
constexpr Vec3 kHillsPosition{0, -18.25f, 7};
// Each row is 32 units wide; the far pair, swaying up to 4.2 off the centre, always covers ±11.8.
constexpr float kHillsCoveredHalfWidth = 11.8f;
constexpr Vec3 kHillFarLeft{-2.5f, -0.4f, 0}, kHillFarRight{3, -0.4f, -0.5f};
constexpr Vec3 kHillMiddle{0, -1.1f, -1}, kHillNear{0, -0.8f, -1.5f};
constexpr int kHillsSortingOrder = -50;  // far pair; the middle and near rows one and two above
constexpr Color kHillFarTint{1, 1, 1, 0.16f}, kHillMiddleTint{1, 1, 1, 0.22f}, kHillNearTint{1, 1, 1, 0.34f};
// Clouds shuttling along x above the ring, clear of the top strip: the left one between x = -9
// and 0, the right one between 0 and 9.5.
constexpr int kCloudSortingOrder = -45;
constexpr Color kCloudTint{1, 1, 1, 0.3f};
constexpr Vec3 kCloudLeft{-1, 14.2f, 6}, kCloudRight{2, 13.2f, 6};
constexpr float kCloudLeftReach = 8, kCloudRightReach = 7.5f;
constexpr float kCloudSpeed = 0.012f;  // units per physics step (0.6 units per second)
// Drifting sparkles and beacons in the corners around the ring; each wanders within 10 % of its
// place. The sparkles spin and change shape, the beacons point at the ring's centre.
constexpr Vec3 kDrifts[] = {{-7.5f, 13.5f, 5}, {7.2f, 12.6f, 5}, {-8.6f, -12.4f, 5}, {8.3f, -13.2f, 5}};
constexpr int kDriftSortingOrder = -44;
constexpr Color kDriftTint{1, 1, 1, 0.45f};
constexpr float kSparkleScale = 1.3f;
constexpr float kSparkleSwitchSeconds = 1.2f, kSparkleFirstSwitch = 0.6f;
// The start-up cover: from black to clear in under a second.
constexpr float kFadeSpeed = 1.2f;  // alpha per second

// Rate popup: a dim backdrop over the whole screen, a panel and three buttons, one under the
// other, in the middle of the screen. Above the game screen, below the leaderboard and advert
// overlays.
constexpr int kPopupSortingOrder = 500;
constexpr Color kPopupBackdrop{0.04f, 0.04f, 0.07f, 0.7f};
constexpr Color kPopupPanel{0.14f, 0.14f, 0.2f, 0.96f};
constexpr Vec2 kPopupPanelSize{860, 900};
constexpr Vec2 kPopupPanelOffset{0, -80};
// The texts wrap inside the panel, 50 from its sides; the line has room for two rows.
constexpr float kPopupTextWidth = 760;
constexpr float kPopupTitleY = 270, kPopupLineY = 140;
constexpr float kPopupTitleFontSize = 64, kPopupLineFontSize = 40;
constexpr int kPopupLineRows = 2;
constexpr Vec2 kPopupButtonSize{560, 136};
constexpr float kPopupYesY = -20, kPopupLaterY = -200, kPopupNeverY = -380;  // from the screen centre
constexpr float kPopupButtonFontSize = 52;
constexpr Color kPopupButton{1, 1, 1, 1};
constexpr Color kPopupYesButton{1.0f, 0.82f, 0.35f, 1};
constexpr Color kPopupButtonText{0.1f, 0.1f, 0.14f, 1};
constexpr Color kTitleColor{1.0f, 0.82f, 0.35f, 1};

// Menu scene: the title, a line, and three buttons one under the other.
constexpr Vec2 kMenuTitleSize{900, 200};
constexpr float kMenuTitleFontSize = 110;
constexpr float kMenuTitleY = 420, kMenuLineY = 280;
constexpr float kMenuLineFontSize = 44;
constexpr Vec2 kMenuButtonSize{660, 140};
constexpr float kMenuStartY = 20, kMenuLeaderboardY = -180, kMenuMoreGamesY = -380;
constexpr float kMenuButtonFontSize = 52;

}  // namespace layout

// The first lesson, the pause screen and the captions on pictures, reference pixels.
namespace overlays {

using engine::Color;
using engine::Vec2;

// The unlock pill's caption fills the pill right of its video icon (the left 28 %).
constexpr float kUnlockCaptionShare = 0.72f;
constexpr float kUnlockCaptionFontSize = 28;
constexpr Color kUnlockCaptionColor{0.12f, 0.13f, 0.27f, 1};  // the icons' ink

// Inside the floor circle, under the runner's start on top of it.
constexpr Vec2 kHintFingerOffset{0, 40};
constexpr Vec2 kHintFingerSize{150, 150};
constexpr Vec2 kHintTextOffset{0, -80};
constexpr Vec2 kHintTextSize{700, 60};
constexpr float kHintFontSize = 38;

// Over everything, the advert cards included.
constexpr int kPauseSortingOrder = 2000;
constexpr Color kPauseDim{0.04f, 0.04f, 0.07f, 0.62f};
constexpr Vec2 kPauseTitleOffset{0, 140};
constexpr float kPauseTitleFontSize = 110;
constexpr Vec2 kPauseCountOffset{0, -110};
constexpr float kPauseCountFontSize = 220;

// Panels' corners; buttons and pills are round at their ends already.
constexpr float kPanelCorner = 56;

}  // namespace overlays

using engine::GameObject;
using engine::Transform;
using engine::World;

// Shared by every copy of the templates: the pictures drawn once at start-up.
struct Sprites {
    const app::Artwork& art = app::artwork();
    engine::SpritePtr squareDark = art.squareDark;
    engine::SpritePtr squareLight = art.squareLight;
    engine::SpritePtr linkDark = art.lineDark;  // 1/50 unit long, growing from the square
    engine::SpritePtr linkLight = art.lineLight;
    engine::SpritePtr particle = art.softDot;
    engine::SpritePtr trail = art.airParticle;
    std::vector<engine::SpritePtr> slash = art.slash;
    engine::SpritePtr runnerIdle = art.runnerJump;
    std::vector<engine::SpritePtr> runnerLegs = art.runnerWalk;  // whole-character frames, face included
    engine::SpritePtr dot = art.failureDot;
    engine::SpritePtr floor = art.floor;
};
using SpritesPtr = std::shared_ptr<const Sprites>;

engine::SpriteRenderer& addSprite(GameObject& o, engine::SpritePtr sprite, engine::Color color, int order) {
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.sprite = std::move(sprite);
    r.color = color;
    r.sortingOrder = order;
    return r;
}

// ---- Templates ----------------------------------------------------------------------------------

// The dark artwork on the Destroy pair, the light on the Avoid pair; the link lines turn by 90
// degrees so that their X axis runs along the square's local +Y, which points at the ring's centre.
engine::Template squareTemplate(SpritesPtr sprites) {
    return [sprites](World& world) -> GameObject& {
        auto& root = world.createObject("Square");
        auto& dot = root.addComponent<DotManager>();
        root.addComponent<engine::BoxCollider2D>().size = {SceneGeometry::kSquareSize, SceneGeometry::kSquareSize};
        auto child = [&](const char* name, engine::SpritePtr sprite, engine::Color color) -> engine::SpriteRenderer& {
            return addSprite(world.createObject(name, &root.transform()), std::move(sprite), color, 0);
        };
        dot.spriteToDestroy = child("ToDestroy", sprites->squareDark, layout::kSquareTint);
        dot.spriteToAvoid = child("ToAvoid", sprites->squareLight, layout::kSquareTint);
        dot.lineSpriteLinkToDestroySprite = child("LinkToDestroy", sprites->linkDark, layout::kSquareTint);
        dot.lineSpriteLinkToAvoidSprite = child("LinkToAvoid", sprites->linkLight, layout::kSquareTint);
        dot.lineSpriteLinkToDestroySprite->transform().setLocalRotation(app::kLinkLineRotation);
        dot.lineSpriteLinkToAvoidSprite->transform().setLocalRotation(app::kLinkLineRotation);
        return root;
    };
}

struct EffectShape {
    const char* name;
    int burst;
    float speedMin, speedMax;
    float startSize, endSize;
    bool isParticle, isWave;
};

engine::Template effectTemplate(SpritesPtr sprites, EffectShape shape) {
    return [sprites, shape](World& world) -> GameObject& {
        auto& root = world.createObject(shape.name);
        auto& ps = root.addComponent<engine::ParticleSystem>();
        ps.sprite = sprites->particle;
        ps.sortingOrder = layout::kEffectSortingOrder;
        ps.settings.duration = 0.05f;
        ps.settings.looping = false;
        ps.settings.playOnEnable = true;
        ps.settings.burstCount = shape.burst;
        ps.settings.startLifetimeMin = ps.settings.startLifetimeMax = layout::kEffectSeconds;
        ps.settings.startSpeedMin = shape.speedMin;
        ps.settings.startSpeedMax = shape.speedMax;
        ps.settings.startSize = shape.startSize;
        ps.settings.endSize = shape.endSize;
        ps.settings.endColor = engine::Color::white().withAlpha(0);
        auto& autoDestroy = root.addComponent<AutoDestroyParticle>();
        autoDestroy.isParticle = shape.isParticle;
        autoDestroy.isWave = shape.isWave;
        return root;
    };
}

// One non-looping state whose end removes the copy.
engine::Template slashTemplate(SpritesPtr sprites) {
    return [sprites](World& world) -> GameObject& {
        auto& root = world.createObject("Slash");
        auto& destroyer = root.addComponent<SlashDestroyer>();
        addSprite(root, sprites->slash.front(), engine::Color::white(), layout::kSlashSortingOrder);
        auto& animator = root.addComponent<engine::Animator>();
        animator.addState("Slash", {sprites->slash, sprites->art.slashFrameDuration, false});
        const engine::Ref<SlashDestroyer> self(destroyer);
        animator.onStateEnd([self](const std::string&) {
            if (self) self->DetroyMe();
        });
        return root;
    };
}

// ---- Game scene parts ---------------------------------------------------------------------------

struct Runner {
    Transform* rotatePlayer = nullptr;
};

// pivot -> PLAYER (on the floor) -> body (GuyAnim) and the collider object.
Runner buildRunner(World& world, const SpritesPtr& sprites, const engine::Template& slash) {
    auto& pivot = world.createObject("rotatePlayer");
    auto& root = world.createObject("PLAYER", &pivot.transform());
    root.transform().setLocalPosition({0, SceneGeometry::kFloorRadius, 0});

    auto& body = world.createObject("Body", &root.transform());
    auto& anim = body.addComponent<GuyAnim>();
    auto& bodySprite = addSprite(body, sprites->runnerIdle, engine::Color::white(), layout::kRunnerSortingOrder);
    auto& animator = body.addComponent<engine::Animator>();
    animator.addState("GuyAnimLegs", {sprites->runnerLegs, sprites->art.runnerWalkFrameDuration, true});
    animator.addState("Idle", {{sprites->runnerIdle}, 1, true});

    auto& trail = world.createObject("Particle", &body.transform());
    auto& ps = trail.addComponent<engine::ParticleSystem>();
    ps.sprite = sprites->trail;
    ps.sortingOrder = layout::kRunnerSortingOrder - 1;
    ps.settings.looping = true;
    ps.settings.burstCount = 0;
    ps.settings.ratePerSecond = layout::kTrailRate;
    ps.settings.startLifetimeMin = ps.settings.startLifetimeMax = layout::kTrailLifetime;
    ps.settings.startSpeedMin = 0.5f;
    ps.settings.startSpeedMax = 1.5f;
    ps.settings.arcDegrees = 60;
    ps.settings.startSize = layout::kTrailSize;
    ps.settings.endSize = 0;
    trail.transform().setLocalRotation(180);  // sprays away from the ring, towards the floor
    trail.setActive(false);                   // shown only in the air

    auto& hitbox = world.createObject("PlayerCollider", &root.transform());
    hitbox.setTag("Player");
    auto& collider = hitbox.addComponent<engine::CircleCollider2D>();
    collider.radius = layout::kRunnerColliderRadius;
    collider.offset = {layout::kBodyCentre.x, layout::kBodyCentre.y};
    hitbox.addComponent<engine::Rigidbody2D>();
    auto& slashAnchor = world.createObject("SlashAnchor", &hitbox.transform());
    slashAnchor.transform().setLocalPosition(layout::kBodyCentre);
    auto& player = hitbox.addComponent<PlayerManager>();
    player.SlashAnimGO = slash;
    player.parent = slashAnchor.transform();

    anim.animator = animator;
    anim.particle = trail;
    anim.listSpriteRenderer = {bodySprite};
    anim.m_collider = collider;
    return {&pivot.transform()};
}

engine::RectTransform& rect(GameObject& o, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    auto& r = o.addComponent<engine::RectTransform>();
    r.anchor = anchor;
    r.offset = offset;
    r.size = size;
    return r;
}

engine::Button& button(World& world, const char* name, Transform* parent, engine::SpritePtr icon) {
    auto& o = world.createObject(name, parent);
    auto& image = o.addComponent<engine::Image>();
    image.color = layout::kButtonColor;
    image.sprite = std::move(icon);
    return o.addComponent<engine::Button>();
}

// "Skip level" on the pill, right of its video icon.
void captionUnlock(World& world, Transform& pill) {
    auto& caption = world.createObject("Caption", &pill);
    const float iconShare = 1 - overlays::kUnlockCaptionShare;
    auto& r = rect(caption, {0.5f, 0.5f}, {layout::kUnlockSize.x * iconShare / 2, 0}, {});
    r.stretch = {overlays::kUnlockCaptionShare, 1};
    auto& text = caption.addComponent<engine::Text>();
    text.text = "Skip level";
    text.fontSize = overlays::kUnlockCaptionFontSize;
    text.color = overlays::kUnlockCaptionColor;
}

void buildGameScreen(World& world) {
    using engine::Vec2;
    auto& screen = world.createObject("GameScreen");
    auto& canvas = screen.addComponent<engine::Canvas>();
    canvas.referenceResolution = layout::kReferenceResolution;
    canvas.keepReferenceWidth = true;
    const app::ButtonIcons& icons = app::artwork().icons;

    // The top strip in the camera's colour across the whole screen, behind the buttons: the label
    // sits on plain colour over the backdrop's waves, which come back softly under the strip.
    auto& band = world.createObject("TopBand", &screen.transform());
    rect(band, {0.5f, 1}, {0, -layout::kTopStrip / 2}, {0, layout::kTopStrip}).stretch = {1, 0};
    band.addComponent<engine::Image>().sprite = app::artwork().scenery.stripFade;
    band.addComponent<UpdateColorEqualCamColor>();

    // The interface itself keeps to a column of the reference width over the ring: the whole
    // screen on a phone, beside the ring on a landscape window rather than in its far corners.
    auto& column = world.createObject("InterfaceColumn", &screen.transform());
    rect(column, {0.5f, 0.5f}, {0, 0}, {layout::kReferenceResolution.x, 0}).stretch = {0, 1};
    Transform* top = &column.transform();

    auto& label = world.createObject("LevelText", top);
    rect(label, {0.5f, 1}, layout::kLevelTextOffset, layout::kLevelTextSize);
    auto& text = label.addComponent<engine::Text>();
    text.text = "Level 1 / 999";
    text.fontSize = layout::kLevelTextFontSize;

    auto& previous = button(world, "ButtonPreviousLevel", top, icons.previous);
    rect(previous.gameObject(), {0, 1}, layout::kPreviousOffset, layout::kLevelButtonSize);
    auto& next = button(world, "ButtonNextLevel", top, icons.next);
    rect(next.gameObject(), {1, 1}, layout::kNextOffset, layout::kLevelButtonSize);
    auto& unlock = button(world, "ButtonUnlock", top, icons.unlock);
    rect(unlock.gameObject(), {0.5f, 1}, layout::kUnlockOffset, layout::kUnlockSize);
    captionUnlock(world, unlock.transform());

    // The settings column: a grid whose first cell is the settings button; every cell carries a
    // canvas of its own so that the game screen can stack them (the first on top).
    const float columnHeight =
        layout::kColumnCell * layout::kColumnButtons + layout::kColumnOpenSpacing * (layout::kColumnButtons - 1);
    auto& settings = world.createObject("SettingsColumn", top);
    // Scaled about its centre: the margins below are in unscaled units of the column's size.
    rect(settings, {1, 1},
         {-(layout::kColumnMargin.x + layout::kColumnCell * layout::kColumnScale / 2),
          -(layout::kColumnMargin.y + columnHeight * layout::kColumnScale / 2)},
         {layout::kColumnCell, columnHeight});
    settings.transform().setLocalScale({layout::kColumnScale, layout::kColumnScale, 1});
    auto& grid = settings.addComponent<engine::GridLayoutGroup>();
    grid.cellSize = {layout::kColumnCell, layout::kColumnCell};
    grid.spacing = {0, layout::kColumnOpenSpacing};
    grid.direction = engine::GridLayoutGroup::Direction::Column;
    auto cell = [&](const char* name, engine::SpritePtr icon) -> engine::Button& {
        engine::Button& b = button(world, name, &settings.transform(), std::move(icon));
        b.gameObject().addComponent<engine::Canvas>();
        return b;
    };
    auto& setting = cell("ButtonSetting", icons.settings);
    auto& like = cell("ButtonLike", icons.like);
    auto& leaderboard = cell("ButtonLeaderboard", icons.leaderboard);
    auto& rate = cell("ButtonRate", icons.rate);
    auto& share = cell("ButtonShare", icons.share);
    auto& moreGames = cell("ButtonMoreGames", icons.moreGames);
    auto& sound = cell("ButtonSound", nullptr);
    // Child 0: the look with sound on; child 1: with sound off. They fill the button, whose own
    // image is switched off (it still takes the clicks).
    sound.targetGraphic()->setEnabled(false);
    auto soundLook = [&](const char* name, engine::SpritePtr icon, engine::Color color) {
        auto& image = world.createObject(name, &sound.transform()).addComponent<engine::Image>();
        image.sprite = std::move(icon);
        image.color = color;
    };
    soundLook("SoundOn", icons.soundOn, layout::kButtonColor);
    soundLook("SoundOff", icons.soundOff, layout::kSoundOffColor);

    auto& manager = screen.addComponent<CanvasManager>();
    manager.levelText = text;
    manager.buttonNextLevel = next;
    manager.buttonLastLevel = previous;
    manager.buttonSetting = setting;
    manager.buttonUnlock = unlock;
    manager.buttonLike = like;
    manager.buttonLeaderboard = leaderboard;
    manager.buttonRate = rate;
    manager.buttonShare = share;
    manager.buttonMoreGames = moreGames;
    manager.buttonSound = sound;
}

// A small line at the foot of the screen, shown only while progress cannot be written.
void buildUnsavedNotice(World& world) {
    auto& screen = world.createObject("NoticeScreen");
    auto& canvas = screen.addComponent<engine::Canvas>();
    canvas.referenceResolution = layout::kReferenceResolution;
    canvas.keepReferenceWidth = true;
    auto& notice = world.createObject("UnsavedNotice", &screen.transform());
    rect(notice, {0.5f, 0}, {0, 36}, {1000, 40});
    auto& text = notice.addComponent<engine::Text>();
    text.fontSize = 26;
    text.color = {1, 1, 1, 0.7f};
    notice.addComponent<UnsavedNotice>();
}

// A text `width` across with room for `rows` rows of it.
engine::Text& label(World& world, Transform& parent, const char* name, const std::string& text, engine::Vec2 offset,
                    float fontSize, engine::Color color, float width = 1000, int rows = 1) {
    auto& o = world.createObject(name, &parent);
    rect(o, {0.5f, 0.5f}, offset, {width, fontSize * 1.5f * static_cast<float>(rows)});
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// A plain button with a caption: an image of one colour and a text child filling it.
engine::Button& captionButton(World& world, Transform& parent, const char* name, const std::string& caption,
                              float y, engine::Vec2 size, engine::Color color, float fontSize) {
    auto& o = world.createObject(name, &parent);
    rect(o, {0.5f, 0.5f}, {0, y}, size);
    o.addComponent<engine::Image>().color = color;
    auto& b = o.addComponent<engine::Button>();
    auto& text = world.createObject("Caption", &o.transform()).addComponent<engine::Text>();
    text.text = caption;
    text.fontSize = fontSize;
    text.color = layout::kPopupButtonText;
    return b;
}

// The popup is its own canvas with a canvas group (the prompt fades the group and shows and hides
// its object); the prompt itself sits on an object that stays active.
void buildRatePopup(World& world) {
    auto& popup = world.createObject("RatePopup");
    auto& canvas = popup.addComponent<engine::Canvas>();
    canvas.referenceResolution = layout::kReferenceResolution;
    canvas.keepReferenceWidth = true;
    canvas.sortingOrder = layout::kPopupSortingOrder;
    auto& group = popup.addComponent<engine::CanvasGroup>();
    auto& backdrop = world.createObject("Backdrop", &popup.transform());
    backdrop.addComponent<engine::RectTransform>().stretch = {1, 1};
    auto& shade = backdrop.addComponent<engine::Image>();
    shade.color = layout::kPopupBackdrop;
    shade.raycastTarget = true;
    Transform& b = backdrop.transform();
    auto& panel = world.createObject("Panel", &b);
    rect(panel, {0.5f, 0.5f}, layout::kPopupPanelOffset, layout::kPopupPanelSize);
    auto& panelImage = panel.addComponent<engine::Image>();
    panelImage.color = layout::kPopupPanel;
    panelImage.sprite = engine::roundedPanel(layout::kPopupPanelSize, overlays::kPanelCorner);

    label(world, b, "Title", "Enjoying Rimwhirl?", {0, layout::kPopupTitleY}, layout::kPopupTitleFontSize,
          layout::kTitleColor, layout::kPopupTextWidth);
    label(world, b, "Line", "Would you rate it? It takes a moment.", {0, layout::kPopupLineY},
          layout::kPopupLineFontSize, engine::Color::white(), layout::kPopupTextWidth, layout::kPopupLineRows);
    auto& yes = captionButton(world, b, "ButtonRateNow", "Rate now", layout::kPopupYesY, layout::kPopupButtonSize,
                              layout::kPopupYesButton, layout::kPopupButtonFontSize);
    auto& later = captionButton(world, b, "ButtonLater", "Later", layout::kPopupLaterY, layout::kPopupButtonSize,
                                layout::kPopupButton, layout::kPopupButtonFontSize);
    auto& never = captionButton(world, b, "ButtonNever", "Never", layout::kPopupNeverY, layout::kPopupButtonSize,
                                layout::kPopupButton, layout::kPopupButtonFontSize);

    auto& rate = world.createObject("RateUsManager").addComponent<RateUsManager>();
    rate.btnYes = yes;
    rate.btnLater = later;
    rate.btnNever = never;
    rate.popupCanvasGroup = group;
}

void buildHowToPlayHint(World& world) {
    auto& root = world.createObject("HowToPlayHint");
    root.addComponent<engine::Canvas>().referenceResolution = layout::kReferenceResolution;
    auto& group = root.addComponent<engine::CanvasGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;  // a press on the hint is a press on the game
    auto& finger = world.createObject("Finger", &root.transform());
    rect(finger, {0.5f, 0.5f}, overlays::kHintFingerOffset, overlays::kHintFingerSize);
    finger.addComponent<engine::Image>().sprite = app::artwork().hintFinger;
    auto& line = world.createObject("HintText", &root.transform());
    rect(line, {0.5f, 0.5f}, overlays::kHintTextOffset, overlays::kHintTextSize);
    auto& text = line.addComponent<engine::Text>();
    text.text = "Hold to rise, let go to fall";
    text.fontSize = overlays::kHintFontSize;
    root.addComponent<HowToPlayHint>().group = group;
}

PauseScreen& buildPauseScreen(World& world) {
    auto& root = world.createObject("PauseScreen");
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.referenceResolution = layout::kReferenceResolution;
    canvas.sortingOrder = overlays::kPauseSortingOrder;
    auto& view = world.createObject("PauseView", &root.transform());
    view.addComponent<engine::RectTransform>().stretch = {1, 1};
    auto& dim = view.addComponent<engine::Image>();
    dim.color = overlays::kPauseDim;
    dim.raycastTarget = true;
    Transform& v = view.transform();
    label(world, v, "PausedTitle", "Paused", overlays::kPauseTitleOffset, overlays::kPauseTitleFontSize,
          engine::Color::white());
    auto& count = label(world, v, "PauseCount", "", overlays::kPauseCountOffset, overlays::kPauseCountFontSize,
                        layout::kTitleColor);
    view.setActive(false);
    auto& screen = root.addComponent<PauseScreen>();
    screen.view = view;
    screen.count = count;
    return screen;
}

// The gradient backdrop's material: the renderer makes its own copy, which ChangeMaterialColor
// animates; these are the values before the first tweens move them.
std::shared_ptr<const engine::Material> backdropMaterial() {
    auto m = std::make_shared<engine::Material>("Backdrop");
    m->setColor("_Color", layout::kPalette[0]);
    m->setColor("_Color2", layout::kPalette[4].withAlpha(0.5f));
    m->setFloat("_Angle", 90);
    m->setFloat("_Offset", 0);
    m->setFloat("_UVXOffset", 0);
    m->setFloat("_UVYOffset", 0);
    return m;
}

GameObject& placed(World& world, const char* name, Transform* parent, engine::Vec3 localPosition) {
    auto& o = world.createObject(name, parent);
    o.transform().setLocalPosition(localPosition);
    return o;
}

void stretchToView(GameObject& layer, float coveredHalfWidth) {
    auto& stretch = layer.addComponent<StretchToView>();
    stretch.viewHalfHeight = SceneGeometry::kCameraSize;
    stretch.viewHalfWidth = SceneGeometry::kViewHalfWidth;
    stretch.coveredHalfWidth = coveredHalfWidth;
}

/// Everything that moves by itself behind the game: the camera's colour drift, the gradient
/// backdrop, the dots around the ring, four rows of hills, two clouds, the drifting sparkles and
/// beacons, and the start-up cover. `ring` is the squares' parent, whose turns the dots copy.
void buildScenery(World& world, Transform& ring) {
    const app::SceneryArt& art = app::artwork().scenery;

    auto& backdrop = placed(world, "Backdrop", nullptr, layout::kBackdropPosition);
    backdrop.transform().setLocalScale(layout::kBackdropScale);
    auto& backdropSprite = addSprite(backdrop, art.backdrop, layout::kBackdropTint, layout::kBackdropSortingOrder);
    backdropSprite.sharedMaterial = backdropMaterial();
    backdrop.addComponent<ChangeMaterialColor>().isAngle = true;
    // The camera's drift lives with the backdrop whose colours it sets off (it tweens the main
    // camera wherever it sits).
    backdrop.addComponent<AnimCameraColor>();
    stretchToView(backdrop, layout::kBackdropScale.x / 2);

    auto& halo = placed(world, "Circle", nullptr, layout::kHaloPosition);
    halo.addComponent<DoRotationCenter>().t = ring;
    for (int i = 0; i < layout::kHaloDots; ++i) {
        const float degrees = 360.0f * static_cast<float>(i) / layout::kHaloDots;
        const engine::Vec3 at{layout::kHaloRadius * std::cos(degrees * engine::kDegToRad),
                              layout::kHaloRadius * std::sin(degrees * engine::kDegToRad), 0};
        addSprite(placed(world, "HaloDot", &halo.transform(), at), art.haloDot, layout::kHaloTint,
                  layout::kHaloSortingOrder);
    }

    auto& hills = placed(world, "Hills", nullptr, layout::kHillsPosition);
    stretchToView(hills, layout::kHillsCoveredHalfWidth);
    auto hill = [&](const char* name, engine::Vec3 at, int row, engine::Color tint) -> Transform& {
        auto& o = placed(world, name, &hills.transform(), at);
        addSprite(o, art.hills[static_cast<std::size_t>(row)], tint, layout::kHillsSortingOrder + std::max(0, row - 1));
        return o.transform();
    };
    auto& sway = hills.addComponent<AnimateMontain>();
    sway.m1_1 = hill("HillsFarLeft", layout::kHillFarLeft, 0, layout::kHillFarTint);
    sway.m1_2 = hill("HillsFarRight", layout::kHillFarRight, 1, layout::kHillFarTint);
    sway.m2 = hill("HillsMiddle", layout::kHillMiddle, 2, layout::kHillMiddleTint);
    sway.m3 = hill("HillsNear", layout::kHillNear, 3, layout::kHillNearTint);

    auto cloud = [&](const char* name, engine::Vec3 at, bool left, float reach) {
        auto& o = placed(world, name, nullptr, at);
        addSprite(o, art.cloud, layout::kCloudTint, layout::kCloudSortingOrder);
        auto& block = o.addComponent<blockBehavior>();
        block.keepGoing = true;
        block.goLeftSide = left;
        block.desiredPosition = reach;
        block.speed = layout::kCloudSpeed;
    };
    cloud("CloudLeft", layout::kCloudLeft, true, layout::kCloudLeftReach);
    cloud("CloudRight", layout::kCloudRight, false, layout::kCloudRightReach);

    int index = 0;
    for (const engine::Vec3 at : layout::kDrifts) {
        auto& drift = placed(world, "Drift", nullptr, at);
        drift.addComponent<SavePosition>();  // back at its place whenever it is shown again
        drift.addComponent<MoveRandom>();
        if (index++ % 2 == 0) {
            auto& sparkle = world.createObject("Sparkle", &drift.transform());
            sparkle.transform().setLocalScale({layout::kSparkleScale, layout::kSparkleScale, 1});
            addSprite(sparkle, art.sparkles.front(), layout::kDriftTint, layout::kDriftSortingOrder);
            auto& changer = sparkle.addComponent<SpriteChanger>();
            changer.sprites = art.sparkles;
            changer.RandomizeSprites = true;
            changer.timeBetweenSwitch = layout::kSparkleSwitchSeconds;
            changer.startSwitchingAfter = layout::kSparkleFirstSwitch;
            sparkle.addComponent<ChangeSprite>();
            sparkle.addComponent<RotationBackgroundRandom>();
        } else {
            auto& beacon = world.createObject("Beacon", &drift.transform());
            addSprite(beacon, art.beacon, layout::kDriftTint, layout::kDriftSortingOrder);
            beacon.addComponent<DotPhareLookAt>();
        }
    }

    auto& cover = world.createObject("Fade").addComponent<fade>();
    cover.fadeTexture = art.fadeCover;
    cover.fadespeed = layout::kFadeSpeed;
}

void buildMenuScene(World& world) {
    world.createObject("PointerRouter").addComponent<engine::PointerRouter>();

    auto& camera = world.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition(SceneGeometry::kCameraPosition);
    auto& cam = camera.addComponent<engine::Camera>();
    cam.orthographicSize = SceneGeometry::kCameraSize;
    cam.backgroundColor = layout::kBackgroundColor;

    auto& screen = world.createObject("MenuScreen");
    auto& canvas = screen.addComponent<engine::Canvas>();
    canvas.referenceResolution = layout::kReferenceResolution;
    canvas.keepReferenceWidth = true;
    Transform& s = screen.transform();
    auto& title = world.createObject("Title", &s);
    rect(title, {0.5f, 0.5f}, {0, layout::kMenuTitleY}, layout::kMenuTitleSize);
    auto& text = title.addComponent<engine::Text>();
    text.text = "Rimwhirl";
    text.fontSize = layout::kMenuTitleFontSize;
    label(world, s, "Line", "All 999 levels played!", {0, layout::kMenuLineY}, layout::kMenuLineFontSize,
          engine::Color::white());

    // Start leads to the next scene, the game, which goes on from the last level played.
    auto& start = captionButton(world, s, "ButtonStart", "Play again", layout::kMenuStartY, layout::kMenuButtonSize,
                                layout::kPopupYesButton, layout::kMenuButtonFontSize);
    auto& starter = start.gameObject().addComponent<ButtonStart>();
    const engine::Ref<ButtonStart> startRef(starter);
    start.onClick.addListener([startRef] {
        if (startRef) startRef->OnClickedButtonStart();
    });

    // Opens the leaderboard by itself; its caption takes its text from SetText.
    auto& leaderboard = captionButton(world, s, "ButtonOpenLeaderboard", "", layout::kMenuLeaderboardY,
                                      layout::kMenuButtonSize, layout::kPopupButton, layout::kMenuButtonFontSize);
    leaderboard.gameObject().addComponent<OpenLeaderboard>();
    leaderboard.transform().child(0)->gameObject().addComponent<SetText>();

    auto& moreGames = captionButton(world, s, "ButtonMoreGames", "More games", layout::kMenuMoreGamesY,
                                    layout::kMenuButtonSize, layout::kPopupButton, layout::kMenuButtonFontSize);
    auto& opener = moreGames.gameObject().addComponent<OpenMoreGames>();
    const engine::Ref<OpenMoreGames> openerRef(opener);
    moreGames.onClick.addListener([openerRef] {
        if (openerRef) openerRef->OnClicked();
    });
}

}  // namespace

void BuildGameScene(World& world) {
    const auto sprites = std::make_shared<const Sprites>();

    world.createObject("PointerRouter").addComponent<engine::PointerRouter>();

    // First, so that it is the first active audio source of the scene and the effects do not
    // share the music's source (whose pitch the failure bends).
    auto& sound = world.createObject("SoundManager");
    sound.addComponent<engine::AudioSource>();
    auto& soundManager = sound.addComponent<SoundManager>();
    const bool soundsLater = RunContext::Current().soundsLater;
    const auto clip = [soundsLater](app::Sound s) { return soundsLater ? app::soundOrSilence(s) : app::makeSound(s); };
    soundManager.soundBeep = clip(app::Sound::Beep);
    soundManager.soundFail = clip(app::Sound::Fail);
    soundManager.soundSuccess = clip(app::Sound::Success);

    auto& camera = world.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition(SceneGeometry::kCameraPosition);
    auto& cam = camera.addComponent<engine::Camera>();
    cam.orthographicSize = SceneGeometry::kCameraSize;
    cam.backgroundColor = layout::kBackgroundColor;
    auto& music = world.createObject("Music", &camera.transform());
    auto& musicSource = music.addComponent<engine::AudioSource>();
    musicSource.clip = clip(app::Sound::Music);
    musicSource.loop = true;

    auto& ring = world.createObject("obstaclesParent");
    addSprite(world.createObject("Floor"), sprites->floor, engine::Color::white(), layout::kFloorSortingOrder);

    const engine::Template slash = slashTemplate(sprites);
    const Runner runner = buildRunner(world, sprites, slash);

    auto& dot = world.createObject("spriteDotGameOverZoom");
    dot.transform().setPosition(layout::kGameOverDotPosition);
    dot.transform().setLocalScale({0, 0, 0});  // hidden until a failure grows it
    auto& dotSprite = addSprite(dot, sprites->dot, layout::kGameOverDotColor, layout::kGameOverDotSortingOrder);

    auto& poolObject = world.createObject("PoolSystem");
    auto& pool = poolObject.addComponent<PoolSystem>();
    pool.squareTemplate = squareTemplate(sprites);
    pool.particleTemplate = effectTemplate(
        sprites, {"Explosion", layout::kExplosionBurst, layout::kExplosionSpeedMin, layout::kExplosionSpeedMax, 0.35f, 0,
                  true, false});
    pool.waveParticleTemplate = effectTemplate(
        sprites, {"Wave", layout::kWaveBurst, layout::kWaveSpeed, layout::kWaveSpeed, 0.2f, 0.05f, false, true});

    auto& gameObject = world.createObject("GameManager");
    auto& game = gameObject.addComponent<GameManager>();
    game.obstaclesParent = ring.transform();
    game.rotatePlayer = runner.rotatePlayer;
    game.spriteDotGameOverZoom = dotSprite;

    buildGameScreen(world);
    buildRatePopup(world);
    buildHowToPlayHint(world);
    game.pauseScreen = buildPauseScreen(world);
    buildUnsavedNotice(world);

    world.createObject("LevelManager").addComponent<LevelManager>();
    world.createObject("InputTouch").addComponent<InputTouch>();

    auto& leaderboard = world.createObject("LeaderboardInit");
    LEADERBOARDIDS ids;
    ids.LEADERBOARDID_ANDROID = ids.LEADERBOARDID_IOS = layout::kLeaderboardId;
    leaderboard.addComponent<LeaderboardInit>().SetLEADERBORDIDS(ids);

    auto& constant = world.createObject("Constant").addComponent<Constant>();
    constant.backgroundColors.assign(std::begin(layout::kPalette), std::end(layout::kPalette));
    constant.FailColor = layout::kFailColor;
    constant.SuccessColor = layout::kSuccessColor;
    constant.BackgroundColor = layout::kBackgroundColor;
    constant.url = Links::PublisherWebSite;

    buildScenery(world, ring.transform());
}

void RegisterScenes(World& world) {
    world.addScene("Menu", buildMenuScene);  // build index 0
    world.addScene("Game", BuildGameScene);  // build index 1
}
