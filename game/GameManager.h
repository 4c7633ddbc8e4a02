#pragma once
// The controller of one attempt at a level: its set-up (CreateGame), the runner's rise and fall,
// the turning of the ring and the runner's lap, and the two endings, success and failure.
//
// Geometry: obstaclesParent is the ring, pivot at the world origin; every square of the attempt is
// its child. rotatePlayer is the pivot the runner laps around; PLAYER (the runner's root, a child
// of rotatePlayer) moves along its local Y between floorPosition and positionTouchBorder.
//
// Timeline of one attempt: CreateGame at T; the ring grows in from T + 0.3 s to T + 1.3 s; play
// starts at T + 2.3 s (StopBlink). A failure hands over to the game screen 2.7 s after the touch;
// a win after the ring has shrunk away for 1 s.
#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/SceneGeometry.h"
#include "services/SceneHelper.h"

class DotManager;
class PauseScreen;

namespace engine {
class SpriteRenderer;
class Transform;
}  // namespace engine

class GameManager : public SceneHelper {
public:
    // viewHalfHeight, viewHalfWidth, floorPosition and waitTime are settings the scene may
    // override; the fields marked "set by the scene" must be wired by it. The rest is the
    // controller's own state.

    /// The least the camera shows around the centre, in world units: the whole height of the play
    /// (ring, interface strip and hills) and the ring's full width. On a 9:16 screen both hold at once.
    float viewHalfHeight = SceneGeometry::kCameraSize;
    float viewHalfWidth = SceneGeometry::kViewHalfWidth;
    /// Orthographic size of the main camera at the start of every attempt and the start of the
    /// failure zoom: the least that shows the view above on the current screen (FitCamera).
    float cameraSize = SceneGeometry::kCameraSize;
    /// The runner's local Y when resting on the floor.
    float floorPosition = SceneGeometry::kFloorRadius;
    /// Level of the current attempt: decides the layout and the ring's turning direction.
    int Level = 0;
    /// True until the runner's lap is first built.
    bool firstStart = true;
    /// The current attempt has been won.
    bool success = false;
    /// The current attempt has ended (failure or success): presses and square contacts are ignored.
    bool isGameOver = false;
    /// The runner has been sent up at least once in the current attempt (the first lesson's cue).
    bool pressedThisAttempt = false;
    /// Shown while the app is paused; it gives game time back after its countdown. Without one,
    /// a resume gives time scale 1 at once. Set by the scene.
    engine::Ref<PauseScreen> pauseScreen;
    /// Scale of the ring: positionTouchBorder = height * the level's ratio. 40 from the creation hook.
    float height = 0;
    /// The ring, parent of the squares. Set by the scene.
    engine::Ref<engine::Transform> obstaclesParent;
    /// Base radius of the layouts and the local Y the runner rises to (10 with the defaults).
    float positionTouchBorder = 0;
    /// The pivot at the centre that carries the runner round. Set by the scene.
    engine::Ref<engine::Transform> rotatePlayer;
    /// Dot kept at scale 0 during play; grows over the screen at the end of a failure. Set by the scene.
    engine::Ref<engine::SpriteRenderer> spriteDotGameOverZoom;
    /// The ring's turning axis: (0, 0, 1) on odd levels, (0, 0, -1) on even ones.
    engine::Vec3 rotateVector{0, 0, 0};
    // Copies of the level's parameters.
    float SizeRayonRatio = 1;
    engine::Ease easeType = engine::Ease::Linear;
    engine::LoopMode loopType = engine::LoopMode::Incremental;
    /// Seconds of one turning step of the ring.
    float rotateCircleDelay = 6;
    int numberDotsOnCircle = 0;
    /// The rise or fall in flight.
    engine::TweenHandle jumpTweener;
    /// Seconds for a full rise or fall between floor and ring.
    float waitTime = 0.15f;
    /// The runner's lap axis; the sign of z also gives the runner's facing.
    engine::Vec3 rotateDOTVector{0, 0, 1};
    /// The ring's turning step.
    engine::SequenceHandle sequence;
    /// The runner's lap; emptied by a failure so that the next set-up rebuilds it.
    engine::SequenceHandle sequenceDOT;
    /// The squares of the current attempt, in placement order until the dark pass shuffles them.
    std::vector<engine::Ref<DotManager>> LIST_SQUARE;
    /// Where the failure zoom takes the camera: the runner's x and y, the camera's z.
    engine::Vec3 targetPosition;

    /// Sets up an attempt at level (the game screen has stored it as the last level played).
    void CreateGame(int level);
    /// A dark square was touched: the failure sequence, unless no light square is left.
    void GameOver(engine::Transform* d);
    /// A light square was touched: burst, beep, back to the pool, success test.
    void SpawnParticleExplosionSquare(DotManager* square);

    void onCreate() override;
    void onStart() override;
    /// Follows a change of the screen's shape during play (a phone turned, a window resized).
    void onFrame() override;
    void onPause(bool paused) override;
    void onQuit() override;
    void onDestroy() override;

private:
    friend struct GameManagerTestAccess;

    /// Sets cameraSize for the current screen; returns whether it changed.
    bool FitCamera();
    /// Orthographic size the failure zoom closes in to: a quarter of the fitted size.
    float ZoomedCameraSize() const { return cameraSize / 4; }

    // Start pose, touches and the rise and fall.
    void ResetPosition();
    void AddTouchListener();
    void RemoveTouchListener();
    void OnPress(engine::Vec3 pos);
    void OnRelease(engine::Vec3 pos);
    bool IsInPlayArea(engine::Vec3 pos);
    void DoJump();
    void DoWalk();
    void StopBlink();

    // The runner's lap and the ring's turning.
    void SequenceDOTLogic();
    void SequenceLogic();

    // Endings.
    void CheckIfSuccess();
    engine::Routine GameOverWaits(engine::Ref<engine::Transform> d);

    // Layouts (GameManagerLayouts.cpp).
    engine::Vec3 pos() const { return {0, -positionTouchBorder, 0}; }
    float rot() const { return 0; }
    engine::Transform* parent() const { return obstaclesParent.get(); }
    void CreateDotOnCircle();
    void CreateParralax(std::int32_t decal, std::int32_t gap, std::int32_t parralaxLength);
    void CreateSpiral();
    void CreateTriangle();
    void CreateUpAndDown();
    void CreateEscalier();
    void CreateBlackSquare();
    /// Turns the ring to theta degrees, then places one square at world position p under it.
    void PlaceSquare(float theta, engine::Vec3 p);
    /// Places one square at world position p under the ring, as it is turned now.
    void SpawnOnRing(engine::Vec3 p);
    std::uint64_t NextShuffleSeed();

    // The dark-square shuffle: with the run's shuffle seed (RunContext, from --seed) set, each
    // controller seeds this sequence generator from it when created, and every set-up takes the
    // seed of its shuffle from the sequence, so successive set-ups differ and a run repeats
    // exactly. With none, every set-up seeds its shuffle from the clock.
    engine::Random shuffleSeeds_;
    bool touchListening_ = false;
};
