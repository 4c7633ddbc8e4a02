// The controller's hooks, the set-up of an attempt, the rise and fall of the runner, and the two
// self-renewing sequences (the runner's lap and the ring's turning). The layouts live in
// GameManagerLayouts.cpp, success and failure in GameManagerEnding.cpp.
#include "game/GameManager.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/DotManager.h"
#include "game/GuyAnim.h"
#include "game/LevelManager.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "input/InputTouch.h"
#include "services/RunContext.h"
#include "social/LeaderboardManager.h"
#include "ui/CanvasManager.h"
#include "ui/PauseScreen.h"

namespace {

void placeMainCamera(engine::World& world, engine::Vec3 p) {
    if (engine::Camera* camera = world.mainCamera()) camera->transform().setPosition(p);
}

}  // namespace

// --- hooks --------------------------------------------------------------------------------------

void GameManager::onCreate() {
    height = 40;
    placeMainCamera(world(), SceneGeometry::kCameraPosition);
    AddTouchListener();
    ResetPosition();
    // Every scene load starts with no recorded failures.
    Util::SetCountGameOver(0);
    if (const auto& seed = RunContext::Current().shuffleSeed) shuffleSeeds_.setSeed(*seed ^ 0x9e3779b97f4a7c15ULL);
}

void GameManager::onStart() {
    guyAnim()->MakeItBlink();
    spriteDotGameOverZoom->transform().setLocalScale({0, 0, 0});
}

void GameManager::onFrame() {
    if (!FitCamera() || isGameOver) return;
    if (engine::Camera* camera = world().mainCamera()) camera->orthographicSize = cameraSize;
}

bool GameManager::FitCamera() {
    const engine::Input& input = world().input();
    const float fitted =
        engine::Camera::sizeToShow({viewHalfWidth, viewHalfHeight}, input.screenWidth(), input.screenHeight());
    if (fitted == cameraSize) return false;
    cameraSize = fitted;
    return true;
}

void GameManager::onPause(bool paused) {
    world().time().requestMemoryReclaim();
    if (pauseScreen) {
        if (paused)
            pauseScreen->Pause();
        else
            pauseScreen->Resume();
        return;
    }
    world().time().setTimeScale(paused ? 0.0f : 1.0f);
}

void GameManager::onQuit() { Util::Store().save(); }

// The touch lists belong to the run and outlive the scene: a controller made by a later scene load
// must not find this one's handlers still there.
void GameManager::onDestroy() { RemoveTouchListener(); }

// --- set-up -------------------------------------------------------------------------------------

void GameManager::CreateGame(int level) {
    world().log().info("create game");
    world().trace("level_started", {{"level", level}});

    sequence.kill();
    // After a win the lap carries on across the new attempt; after a failure (or at the first
    // attempt of the scene) it starts afresh from the start pose.
    if (!sequenceDOT.isActive()) {
        ResetPosition();
        SequenceDOTLogic();
    }
    canvasManager()->ButtonLogic();
    world().tweens().killTarget(obstaclesParent.get());
    // Drops a StopBlink still waiting from an earlier set-up, and the failure's waits.
    cancelInvokes();
    stopAllRoutines();
    success = false;
    isGameOver = false;
    pressedThisAttempt = false;

    Level = Util::GetLastLevelPlayed();
    const ::Level record = levelManager()->GetLevel(Level);
    LeaderboardManager::ReportScore(Level);
    numberDotsOnCircle = record.numberDotsOnCircle;
    SizeRayonRatio = record.sizeRayonRation;
    rotateCircleDelay = record.rotateDelay;
    easeType = engine::easeFromIndex(record.rotateEaseType);
    loopType = static_cast<engine::LoopMode>(record.rotateLoopType);
    positionTouchBorder = height * record.sizeRayonRation;
    canvasManager()->ButtonLogic();

    engine::Transform& player = *PLAYER();
    player.setLocalRotation(0);
    world().time().setTimeScale(1);
    world().time().setTargetFrameRate(60);
    world().time().requestMemoryReclaim();
    player.setLocalScale({-rotateDOTVector.z, 1, 1});
    player.setLocalRotation(0);
    // A failure cut short by this set-up (a level button, a rewarded unlock) must leave nothing
    // behind: its dot growing, its camera shaking, zooming or following the runner, the music's
    // pitch sweep, and the replay of the level that the dot's end or the camera's way back would
    // start.
    engine::Transform& dot = spriteDotGameOverZoom->transform();
    world().tweens().killTarget(&dot);
    engine::scaleTo(dot, {0, 0, 0}, 0.5f);
    guyAnim()->DoWalk();
    Level = level;
    FitCamera();
    if (engine::Camera* camera = world().mainCamera()) {
        world().tweens().killTarget(&camera->orthographicSize);
        world().tweens().killTarget(&camera->transform());
        camera->orthographicSize = cameraSize;
        camera->transform().setPosition(SceneGeometry::kCameraPosition);
    }
    if (engine::AudioSource* music = canvasManager()->music()) {
        world().tweens().killTarget(music);
        music->pitch = 1;
    }
    stopAllRoutines();
    poolSystem()->DespawnAllSquares();
    poolSystem()->DespawnAllParticles();
    poolSystem()->DespawnAllWaves();
    placeMainCamera(world(), SceneGeometry::kCameraPosition);

    rotateVector = {0, 0, 1};
    if ((Level & 1) == 0) rotateVector = {0, 0, -1};

    engine::Transform& ring = *obstaclesParent;
    ring.gameObject().setActive(false);
    ring.setLocalScale({1, 1, 1});
    world().tweens().killTarget(&player);
    const engine::Vec3 p = player.localPosition();
    player.setLocalPosition({p.x, floorPosition, p.z});
    engine::Collider2D* collider = guyAnim()->m_collider.get();
    guyAnim()->MakeItBlink();
    collider->setEnabled(false);

    CreateDotOnCircle();

    ring.setLocalScale({0.001f, 0.001f, 0.001f});
    ring.gameObject().setActive(true);
    const std::size_t n = LIST_SQUARE.size();
    guyAnim()->MakeItBlink();
    collider->setEnabled(false);
    for (std::size_t i = 0; i < n; ++i) {
        DotManager* square = LIST_SQUARE[i].get();
        square->ActivateLine(square->transform().position(), square->transform().parent());
        // Blinking re-enables the collider; it must stay off until play starts.
        collider->setEnabled(false);
    }

    // 0.3 s delay, 1 s growth (InBack shrinks a little first), then 1 s before play starts.
    engine::scaleTo(ring, {1, 1, 1}, 1.0f).setDelay(0.3f).setEase(engine::Ease::InBack).onComplete([this] {
        canvasManager()->ButtonLogic();
        if (engine::Collider2D* c = guyAnim()->m_collider.get()) c->setEnabled(false);
        invoke([this] { StopBlink(); }, 1.0f);
    });
}

void GameManager::ResetPosition() {
    rotatePlayer->setPosition({0, 0, 0});
    rotatePlayer->setLocalEulerAngles({0, 0, 0});
    PLAYER()->setLocalEulerAngles({0, 0, 0});
    rotateDOTVector = {0, 0, 1};
}

// --- touches, rise and fall ---------------------------------------------------------------------

void GameManager::AddTouchListener() {
    if (touchListening_) return;
    InputTouch::onTouchDown.Subscribe(InputTouch::OnTouchDown::Of<&GameManager::OnPress>(this));
    InputTouch::onTouchUp.Subscribe(InputTouch::OnTouchDown::Of<&GameManager::OnRelease>(this));
    touchListening_ = true;
}

void GameManager::RemoveTouchListener() {
    if (!touchListening_) return;
    InputTouch::onTouchDown.Unsubscribe(InputTouch::OnTouchDown::Of<&GameManager::OnPress>(this));
    InputTouch::onTouchUp.Unsubscribe(InputTouch::OnTouchDown::Of<&GameManager::OnRelease>(this));
    touchListening_ = false;
}

// Presses in the last tenth of the screen along x or y (where the menu buttons sit) are ignored.
// A release is not: it ends its press wherever the finger or pointer has gone meanwhile.
bool GameManager::IsInPlayArea(engine::Vec3 p) {
    const engine::Input& input = world().input();
    return p.x < static_cast<float>(input.screenWidth()) * 0.9f &&
           p.y < static_cast<float>(input.screenHeight()) * 0.9f;
}

void GameManager::OnPress(engine::Vec3 p) {
    if (IsInPlayArea(p)) DoJump();
}

void GameManager::OnRelease(engine::Vec3) { DoWalk(); }

// Both durations are proportional to the distance left, so turning back half-way takes half the
// time of a full rise or fall.
void GameManager::DoJump() {
    if (isGameOver) return;
    pressedThisAttempt = true;
    jumpTweener.kill();
    engine::Transform& player = *PLAYER();
    const float y = player.localPosition().y;
    guyAnim()->DoJump();
    const float duration = std::fabs(y - positionTouchBorder) / (positionTouchBorder - floorPosition) * waitTime;
    jumpTweener = engine::moveLocalY(player, positionTouchBorder, duration);
}

void GameManager::DoWalk() {
    if (isGameOver) return;
    jumpTweener.kill();
    engine::Transform& player = *PLAYER();
    const float y = player.localPosition().y;
    const float duration = std::fabs(y - floorPosition) / (positionTouchBorder - floorPosition) * waitTime;
    jumpTweener = engine::moveLocalY(player, floorPosition, duration).onComplete([this] { guyAnim()->DoWalk(); });
}

void GameManager::StopBlink() {
    world().trace("play_started");
    canvasManager()->ButtonLogic();
    guyAnim()->StopBlink();
    guyAnim()->setEnabled(true);
    SequenceLogic();
}

// --- the runner's lap and the ring's turning ----------------------------------------------------

// One full turn of the pivot per lap, then the next lap the other way round. Each lap's renewal
// kills the sequence that has just finished and builds a fresh one.
void GameManager::SequenceDOTLogic() {
    engine::Transform& player = *PLAYER();
    player.setLocalRotation(0);
    sequenceDOT.kill();
    if (firstStart) ResetPosition();
    firstStart = false;
    sequenceDOT = world().tweens().sequence();
    rotateDOTVector = rotateDOTVector * -1.0f;
    // Not part of the sequence: the runner turns to face its new direction of travel.
    engine::scaleX(player, -rotateDOTVector.z, 0.2f);
    sequenceDOT.append(engine::localRotate(*rotatePlayer, rotateDOTVector * 360.0f, SceneGeometry::kLapSeconds,
                                           engine::RotateMode::FastBeyond360)
                           .setRelative()
                           .setEase(engine::Ease::Linear));
    sequenceDOT.setLoops(1, engine::LoopMode::Incremental);
    sequenceDOT.onStepComplete([this] { SequenceDOTLogic(); });
}

// One step of the ring to a fresh random angle. The renewal at the end of the first cycle kills
// the sequence, so a back-and-forth loop mode never gets to play its return swing.
void GameManager::SequenceLogic() {
    sequence.kill();
    sequence = world().tweens().sequence();
    const int n = world().random().range(360, 520);
    const engine::Vec3 target = -rotateVector * static_cast<float>(n);
    sequence.append(engine::rotate(*obstaclesParent, target, rotateCircleDelay, engine::RotateMode::FastBeyond360)
                        .setEase(easeType));
    sequence.setLoops(loopType == engine::LoopMode::Incremental ? 1 : 2, loopType);
    sequence.onStepComplete([this] { SequenceLogic(); });
    sequence.play();
}
