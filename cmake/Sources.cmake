# Every source of the game, once, by layer, for the desktop build (CMakeLists.txt), the browser
# build (web/CMakeLists.txt) and the fuzz targets (fuzz/CMakeLists.txt). A new .cpp is added to
# its layer's list here; scripts/check-layers names any source that is in no list.
# Paths are from the repository's root; rimwhirl_sources() gives them absolute.

# The engine runtime, World at its root: its folders are one layer and may include one another.
set(RIMWHIRL_ENGINE_SOURCES
  engine/core/Component.cpp
  engine/core/GameObject.cpp
  engine/core/Handle.cpp
  engine/core/Json.cpp
  engine/core/Log.cpp
  engine/core/Random.cpp
  engine/core/Routine.cpp
  engine/core/Transform.cpp
  engine/core/World.cpp
  engine/tween/Ease.cpp
  engine/tween/Sequence.cpp
  engine/tween/SequenceSlot.cpp
  engine/tween/TransformTweens.cpp
  engine/tween/Tween.cpp
  engine/tween/TweenManager.cpp
  engine/tween/TweenSlot.cpp
  engine/physics/Collider2D.cpp
  engine/physics/Physics.cpp
  engine/physics/Shapes.cpp
  engine/render/Animator.cpp
  engine/render/Camera.cpp
  engine/render/DrawList.cpp
  engine/render/FrameTarget.cpp
  engine/render/Material.cpp
  engine/render/ParticleSystem.cpp
  engine/render/RenderTweens.cpp
  engine/render/Sprite.cpp
  engine/render/SpriteRenderer.cpp
  engine/audio/AudioClip.cpp
  engine/audio/AudioSource.cpp
  engine/audio/AudioTweens.cpp
  engine/audio/Mixer.cpp
  engine/input/DeviceInput.cpp
  engine/input/Input.cpp
  engine/ui/BackButton.cpp
  engine/ui/Button.cpp
  engine/ui/Canvas.cpp
  engine/ui/GridLayoutGroup.cpp
  engine/ui/PointerRouter.cpp
  engine/ui/RectTransform.cpp
  engine/ui/RoundedPanel.cpp
  engine/ui/UiSystem.cpp
  engine/ui/UiTweens.cpp
  engine/platform/DataDir.cpp
  engine/platform/LeaderboardCard.cpp
  engine/platform/LocalAds.cpp
  engine/platform/LocalSocial.cpp
  engine/storage/MemoryStore.cpp
)

# Adapters: the progress file on desktop (links SQLite).
set(RIMWHIRL_SQLITE_STORE_SOURCES
  engine/storage/sqlite/SqliteStore.cpp
)

# The progress in a browser's localStorage items (plain C++; the page supplies the items).
set(RIMWHIRL_LOCALSTORAGE_STORE_SOURCES
  engine/storage/localstorage/LocalStorageStore.cpp
)

# The headless backend: pictures without a screen.
set(RIMWHIRL_HEADLESS_BACKEND_SOURCES
  engine/backend/headless/Png.cpp
)

# The SDL2 backend: window, renderer, audio device, events. Only these sources see SDL's headers.
set(RIMWHIRL_SDL_BACKEND_SOURCES
  engine/backend/sdl/AudioDevice.cpp
  engine/backend/sdl/FontFinder.cpp
  engine/backend/sdl/GeometryFrame.cpp
  engine/backend/sdl/OffscreenPicture.cpp
  engine/backend/sdl/SceneRenderer.cpp
  engine/backend/sdl/SdlUrlOpener.cpp
  engine/backend/sdl/SoftwareFrame.cpp
  engine/backend/sdl/TextPictures.cpp
  engine/backend/sdl/Window.cpp
  engine/backend/sdl/WindowPlace.cpp
)

# The leaderboard server's client, the social interface online, whichever way its requests travel
# (the desktop's and the browser's).
set(RIMWHIRL_ONLINE_SOCIAL_SOURCES
  engine/social/online/BoardApi.cpp
  engine/social/online/OnlineSocial.cpp
)

# Its requests over HTTP from a thread of their own, on desktop (the only sources that see
# cpp-httplib's header).
set(RIMWHIRL_HTTP_BOARD_SOURCES
  engine/social/online/BoardClient.cpp
  engine/social/online/HttpBoardTransport.cpp
)

# The browser backend: canvas, page events, Web Audio (Emscripten only).
set(RIMWHIRL_WEB_BACKEND_SOURCES
  engine/backend/web/BrowserStorage.cpp
  engine/backend/web/CanvasRenderer.cpp
  engine/backend/web/FetchTransport.cpp
  engine/backend/web/PageServices.cpp
  engine/backend/web/WebAudio.cpp
  engine/backend/web/WebPage.cpp
)

# The game: its behaviours, screens, services, leaderboards and scenery.
set(RIMWHIRL_GAME_SOURCES
  game/AutoDestroyParticle.cpp
  game/DotManager.cpp
  game/GameManager.cpp
  game/GameManagerEnding.cpp
  game/GameManagerLayouts.cpp
  game/GuyAnim.cpp
  game/Level.cpp
  game/LevelManager.cpp
  game/Placeholder.cpp
  game/PlayerManager.cpp
  game/PoolSystem.cpp
  game/SlashDestroyer.cpp
  game/Util.cpp
  input/InputTouch.cpp
  ui/ButtonStart.cpp
  ui/CanvasManager.cpp
  ui/HowToPlayHint.cpp
  ui/LoadSite.cpp
  ui/OnClickWebButton.cpp
  ui/OpenLeaderboard.cpp
  ui/OpenMoreGames.cpp
  ui/PauseScreen.cpp
  ui/PostScore.cpp
  ui/RateUsManager.cpp
  ui/ReloadScene.cpp
  ui/SetText.cpp
  ui/UnsavedNotice.cpp
  services/AdsManager.cpp
  services/Constant.cpp
  services/Links.cpp
  services/RunContext.cpp
  services/SceneHelper.cpp
  services/SoundManager.cpp
  social/LeaderboardInit.cpp
  social/LeaderboardManager.cpp
  scenery/AnimCameraColor.cpp
  scenery/AnimateMontain.cpp
  scenery/ChangeMaterialColor.cpp
  scenery/ChangeSprite.cpp
  scenery/DoRotationCenter.cpp
  scenery/DotPhareLookAt.cpp
  scenery/MoveRandom.cpp
  scenery/RotationBackgroundRandom.cpp
  scenery/SavePosition.cpp
  scenery/SpriteChanger.cpp
  scenery/StretchToView.cpp
  scenery/UpdateColorEqualCamColor.cpp
  scenery/blockBehavior.cpp
  scenery/fade.cpp
)

# Content: the scenes built in code, their artwork and sounds, and the description of what is on screen.
set(RIMWHIRL_CONTENT_SOURCES
  content/Artwork.cpp
  content/GameScene.cpp
  content/ScreenDescription.cpp
  content/Sounds.cpp
)

# The session every host runs (the browser's too): the run's context, services and World.
set(RIMWHIRL_SESSION_SOURCES
  session/Session.cpp
)

# The desktop host and tools: command line, run loop, scripts, built-in player, traces (main.cpp apart).
set(RIMWHIRL_DESKTOP_SOURCES
  app/Autoplay.cpp
  app/Certify.cpp
  app/Cli.cpp
  app/DumpLevel.cpp
  app/Replay.cpp
  app/Runner.cpp
  app/Script.cpp
  app/TraceOutput.cpp
  app/WindowRun.cpp
)

get_filename_component(RIMWHIRL_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The absolute paths of the named layers' sources: rimwhirl_sources(out ENGINE GAME ...).
function(rimwhirl_sources out)
  set(all)
  foreach(layer ${ARGN})
    if(NOT DEFINED RIMWHIRL_${layer}_SOURCES)
      message(FATAL_ERROR "no source list RIMWHIRL_${layer}_SOURCES")
    endif()
    foreach(file ${RIMWHIRL_${layer}_SOURCES})
      list(APPEND all ${RIMWHIRL_ROOT}/${file})
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
