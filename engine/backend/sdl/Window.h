#pragma once
// The game in a window: SDL2 video, events and audio around one World. The app's frame loop calls
// beginFrame before World::frame and endFrame after it.
//
// - The window is resizable and portrait by default (540x960, shrunk to fit the screen), drawn on
//   the hardware renderer with vsync, or SDL's software renderer when there is none or the machine
//   has no graphics device (the SDL_RENDER_DRIVER environment variable chooses). High-DPI screens draw at the drawable
//   size, which is also the screen size the game reads and the space of every input position.
// - Input: see DeviceInput.h. SDL's mouse events made up from touches are dropped, so one finger
//   is one press. Escape or closing the window ends the loop (beginFrame returns nothing; the app
//   then runs the quit hooks), except that while the game captures the back key (an overlay is
//   up) Escape is a back press instead. Gamepads are SDL's game controllers, opened as they are
//   plugged in and closed as they are pulled. F11 and Alt+Enter toggle fullscreen.
// - Losing focus or being minimised runs the pause hooks with true, getting both back with false.
//   While paused, beginFrame waits for events (up to a quarter second) instead of spinning, and
//   only the first paused frame is drawn (again when the window is uncovered or resized); while
//   minimised nothing is drawn and the sound holds still.
// - Frames are paced to the world's target frame rate when vsync does not already do it (no
//   vsync, a screen much faster than the target, or a vsync that lets frames through too fast).
// - Sound: see AudioDevice.h; the device is opened as soon as the video is up (its log line is
//   written when the first frame attaches the world), and is never a reason to fail. Devices
//   unplugged and plugged in reach it as they happen (AudioDevice::deviceRemoved, deviceAdded).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/sdl/AudioDevice.h"
#include "engine/backend/sdl/WindowPlace.h"
#include "engine/input/DeviceInput.h"
#include "engine/platform/Host.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class SceneRenderer;
class World;
struct Sprite;

struct WindowSettings {
    std::string title = "Rimwhirl";
    int width = 540, height = 960;  // window units; shrunk to fit the screen, aspect kept
    bool vsync = true;
    bool sound = true;
    int sampleRate = 48000;  // the device is opened at this rate; a mixer at another reopens it
};

/// Frame times the window measured, in milliseconds, leaving out paused frames: `work` is
/// input, game and drawing up to the present; `interval` is from one frame's start to the next.
struct FrameStats {
    int frames = 0;
    int drawn = 0;  // frames drawn and presented, paused ones too
    double workMean = 0, workP99 = 0, intervalMean = 0, intervalP99 = 0;
    /// Each press (a finger or the left button down, Space or Up): from its event's timestamp to
    /// the return of the present of the frame that read it, in ms (SDL's millisecond ticks).
    int presses = 0;
    double pressToPresentMean = 0, pressToPresentMax = 0;
};

/// True when the machine has a graphics device to draw on (a DRM card or render node under
/// `devRoot`/dri, or an NVIDIA device); without one OpenGL would only be a software rasteriser.
bool hasGraphicsDevice(const std::string& devRoot = "/dev");

class Window final : public Host {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and its renderer. False with one line in `error` when there is no
    /// display (SDL's offscreen and dummy video drivers count only when SDL_VIDEODRIVER names
    /// them) or no renderer at all. The first beginFrame attaches the world: its input, its
    /// mixer on the audio device, the log lines about what was opened.
    bool open(const WindowSettings& settings, std::string& error);
    bool isOpen() const { return window_ != nullptr; }

    /// Handles the pending events and returns the real seconds since the previous frame began,
    /// or nothing once the player asked to quit.
    std::optional<double> beginFrame(World& world) override;
    /// Draws the world, feeds the audio device, presents and waits for the frame's turn. With
    /// `capture`, the drawn frame is also read back into it as RGBA8 pixels, top row first.
    void endFrame(World& world, std::vector<std::uint8_t>* capture);
    void endFrame(World& world) override { endFrame(world, nullptr); }

    /// Drawable size in pixels.
    int width() const { return drawableWidth_; }
    int height() const { return drawableHeight_; }
    bool paused() const { return paused_; }
    bool fullscreen() const;
    void setFullscreen(bool on);
    /// Where the window is: its last windowed size and place, and whether it is fullscreen now.
    WindowPlace place() const;
    /// Puts the window where it was kept (placeWindow, WindowPlace.h). Before the first frame the
    /// window is not shown yet, so it appears there at once.
    void setPlace(const WindowPlace& kept);
    /// The picture shown for the window by the desktop (RGBA8 sprite pixels).
    void setIcon(const Sprite& icon);
    /// The renderer SDL picked ("opengl", "software", ...).
    const std::string& rendererName() const { return rendererName_; }
    FrameStats stats() const;

private:
    void attach(World& world);
    void handle(World& world, const SDL_Event& event);
    void refreshSizes();
    void noteWindowed();
    void setPaused(World& world);
    void pace();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<DeviceInput> input_;
    AudioDevice audio_;
    bool videoInit_ = false, padsInit_ = false;
    std::string rendererName_;
    bool vsync_ = false;
    int refreshRate_ = 0;  // Hz, 0 when unknown
    bool sound_ = true;
    bool attached_ = false;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    WindowPlace windowed_;  // the last size and place out of fullscreen

    bool quit_ = false;
    bool focused_ = true, minimized_ = false, paused_ = false;
    bool lastPaused_ = false;  // at the previous frame's start
    bool redraw_ = true;       // while paused: the picture on screen is not the game's latest
    int targetFps_ = 60;

    std::uint64_t frameStart_ = 0, lastFrameStart_ = 0, nextDeadline_ = 0;
    double lastDuration_ = 1.0 / 60;
    std::vector<float> workMs_, intervalMs_;
    int drawn_ = 0;
    std::vector<std::uint32_t> pressesRead_;  // SDL timestamps (ms) of the presses this frame read
    std::vector<float> pressToPresentMs_;
};

}  // namespace engine
