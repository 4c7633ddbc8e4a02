// The two ways an attempt ends. A slashed light square may win the level (CheckIfSuccess); a
// touched dark square fails it, unless no light square was left, which counts as a win.
//
// The failure, from the touch: shake 0.3 s, zoom onto the runner 0.3 s, fall to the floor turning
// upside down 0.3 s, waits of 0.3 s and 0.5 s in real time, the dot grows over the screen 1 s:
// 2.7 s until the game screen takes over. The music's pitch sweeps to -1 and back meanwhile.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/Counters.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "services/SoundManager.h"
#include "ui/CanvasManager.h"

namespace {

int lightSquaresInPlay(PoolSystem& pool) {
    int count = 0;
    for (const auto& square : pool.squares)
        if (square && square->isEnable && !square->isBlack()) ++count;
    return count;
}

}  // namespace

void GameManager::SpawnParticleExplosionSquare(DotManager* square) {
    PoolSystem& pool = *poolSystem();
    const engine::Vec3 at = square->transform().position();
    pool.SpawnParticle(at, 0);
    pool.SpawnWave(at, 0);
    soundManager()->PlaySoundBeep();
    if (pool.gameObject().activeInHierarchy()) pool.DespawnSquare(square);
    world().trace("square_slashed", {{"level", Level}, {"light_left", lightSquaresInPlay(pool)}});
    CheckIfSuccess();
}

void GameManager::CheckIfSuccess() {
    if (success) return;
    if (lightSquaresInPlay(*poolSystem()) != 0 || isGameOver) return;

    success = true;
    Util::SetCountGameOver(0);
    canvasManager()->ButtonLogic();
    guyAnim()->MakeItBlink();
    soundManager()->PlaySoundSuccess();
    DoWalk();
    // Only now: DoWalk does nothing once the attempt has ended.
    isGameOver = true;
    world().trace("level_won", {{"level", Level}});
    // The ring keeps turning while it shrinks away.
    engine::scaleTo(*obstaclesParent, {0, 0, 0}, 1.0f).setEase(engine::Ease::InBack).onComplete([this] {
        canvasManager()->AnimationCameraSuccess();
    });
}

void GameManager::GameOver(engine::Transform* d) {
    Util::SetCountGameOver(NextCount(Util::GetCountGameOver()));
    CheckIfSuccess();
    // No light square was left: a win after all, which has already cleared the failure counter.
    if (success) return;
    stopAllRoutines();
    soundManager()->PlaySoundFail();
    isGameOver = true;
    world().trace("game_over", {{"level", Level}});
    canvasManager()->ButtonLogic();
    jumpTweener.kill();
    sequence.kill();
    sequenceDOT.kill();
    sequenceDOT = {};
    guyAnim()->StopAll();

    engine::Camera& camera = *world().mainCamera();
    engine::Transform& player = *PLAYER();
    const engine::Vec3 runner = player.position();
    targetPosition = {runner.x, runner.y, camera.transform().position().z};

    if (engine::AudioSource* music = canvasManager()->music()) {
        engine::Ref<engine::AudioSource> source(music);
        engine::pitchTo(*music, -1, 1).onComplete([source] {
            if (source) engine::pitchTo(*source, 1, 1);
        });
    }

    const engine::Ref<engine::Camera> cameraRef(camera);
    const engine::Ref<engine::Transform> square(d);
    engine::shakePosition(camera.transform(), 0.3f, {1, 1, 0}, 10, 90, false, true)
        .onComplete([this, cameraRef, square] {
            // Zoom onto the runner, from the size the set-up gave the camera (cameraSize) to a quarter of it. Keyed
            // by the size itself, which a set-up can then stop without touching the camera's
            // other tweens (the scenery's colour chain).
            float* size = &cameraRef->orthographicSize;
            world().tweens().toFloat(size, cameraRef->life(), size, ZoomedCameraSize(), 0.3f);
            engine::move(cameraRef->transform(), targetPosition, 0.3f).onComplete([this, cameraRef, square] {
                // Fall to the floor, the camera following, the runner ending upside down.
                engine::Transform& body = *PLAYER();
                const auto follow = [this, cameraRef] {
                    if (!cameraRef) return;
                    const engine::Vec3 p = PLAYER()->position();
                    cameraRef->transform().setPosition({p.x, p.y, cameraRef->transform().position().z});
                };
                engine::moveLocalY(body, floorPosition, 0.3f).onUpdate(follow).onComplete(follow);
                engine::localRotate(body, {0, 0, 180}, 0.3f, engine::RotateMode::Fast).onComplete([this, square] {
                    startRoutine(GameOverWaits(square));
                });
            });
        });
}

// Real-time waits: they run on whatever the time scale is. A set-up in between stops them.
engine::Routine GameManager::GameOverWaits(engine::Ref<engine::Transform> d) {
    co_await engine::waitRealSeconds(0.3f);
    guyAnim()->DoWalk();
    co_await engine::waitRealSeconds(0.5f);
    guyAnim()->StopAll();
    engine::scaleTo(spriteDotGameOverZoom->transform(), {10, 10, 10}, 1.0f).onComplete([this, d] {
        canvasManager()->AnimationCameraGameOver(d ? d->position() : engine::Vec3{});
    });
}
