#include "engine/backend/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/Mixer.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

constexpr Uint32 kPausedWaitMs = 250;
constexpr int kMinWindowWidth = 120, kMinWindowHeight = 160;
constexpr double kFitShare = 0.9;  // of the usable screen height the window may take at start
constexpr std::size_t kVsyncCheckFrames = 60;

double seconds(std::uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double percentile99(std::vector<float> values) {
    if (values.empty()) return 0;
    const std::size_t k = std::min(values.size() - 1, static_cast<std::size_t>(std::ceil(values.size() * 0.99)) - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

double mean(const std::vector<float>& values) {
    double sum = 0;
    for (float v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

}  // namespace

bool hasGraphicsDevice(const std::string& devRoot) {
    std::error_code ec;
    const std::filesystem::path dev(devRoot);
    if (std::filesystem::exists(dev / "nvidia0", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(dev / "dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

Window::Window() = default;

Window::~Window() {
    audio_.close();
    scene_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);  // closes the pads still open
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::open(const WindowSettings& settings, std::string& error) {
    // One finger must be one press: no mouse events made up from touches, and no touches made up
    // from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Losing focus in fullscreen pauses the game rather than minimising the window; the desktop's
    // compositor stays on.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The software renderer presents through the window system's own framebuffer (shared memory
    // on X11), not through a texture on an OpenGL renderer: on a software GL that upload costs
    // more than all the drawing. (The environment variable still wins.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // With no display SDL falls back to drivers that show nothing (offscreen, dummy); only take
    // those when SDL_VIDEODRIVER names them. Without X11 or Wayland in sight only the console's
    // own driver is worth a try, which also keeps the Wayland client from complaining on stderr.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverAsked = asked && *asked;
    auto hasEnv = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const bool consoleOnly = !driverAsked && !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY");
    if (consoleOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    const char* noDisplay = "cannot open a window: no display (set DISPLAY, or use --headless)";
    const int initStatus = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (consoleOnly) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (initStatus != 0) {
        error = driverAsked ? std::string("cannot open a window: ") + SDL_GetError() : noDisplay;
        return false;
    }
    videoInit_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !driverAsked) {
        error = noDisplay;
        return false;
    }
    // Pads already plugged in arrive as added events, like those plugged in later. Without the
    // subsystem the game still plays.
    padsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Sound first: on a machine without it, the audio subsystem then shuts down (slowly) while
    // the window and the renderer take shape. The log line waits for the world.
    sound_ = settings.sound;
    if (sound_) audio_.open(settings.sampleRate);

    int w = settings.width, h = settings.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * kFitShare) {
        const double k = usable.h * kFitShare / h;
        w = std::max(kMinWindowWidth, static_cast<int>(w * k));
        h = std::max(kMinWindowHeight, static_cast<int>(h * k));
    }
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    noteWindowed();

    // Without a graphics device OpenGL is drawn by the driver's own software rasteriser, which
    // at 540x960 takes about four times our software drawing for a frame (11.5 ms against 3),
    // some 85 MB more memory and a slower start. So there the software renderer is the choice,
    // unless SDL_RENDER_DRIVER names another.
    const char* driverHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool rendererAsked = driverHint && *driverHint;
    const Uint32 vsyncFlag = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (rendererAsked || hasGraphicsDevice())
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        rendererName_ = info.name ? info.name : "";
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) && rendererName_ != "software";
    }
    // Vsync paces the loop only when the screen refreshes at about the frame rate we want;
    // attach() checks the rate once the world's target is known.
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refreshRate_ = mode.refresh_rate;
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    workMs_.reserve(4096);
    intervalMs_.reserve(4096);
    return true;
}

void Window::attach(World& world) {
    attached_ = true;
    SDL_ShowWindow(window_);  // hidden until now, so that a kept place is where it first appears
    targetFps_ = world.time().targetFrameRate() > 0 ? world.time().targetFrameRate() : 60;
    if (vsync_ && refreshRate_ > targetFps_ * 1.1 + 1) vsync_ = false;
    input_ = std::make_unique<DeviceInput>(world.input());
    refreshSizes();
    const char* video = SDL_GetCurrentVideoDriver();
    world.log().info("window: " + std::to_string(drawableWidth_) + "x" + std::to_string(drawableHeight_) +
                     " pixels on the " + rendererName_ + " renderer" + (vsync_ ? " with vsync" : "") + ", " +
                     (video ? video : "?") + " video");
    if (!sound_) {
        world.log().info("audio: no sound (switched off)");
    } else if (audio_.sampleRate() != world.audio().sampleRate()) {
        audio_.open(world.audio().sampleRate(), world.log());
    } else {
        audio_.report(world.log());
    }
}

void Window::refreshSizes() {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) {
        dw = ww;
        dh = wh;
    }
    drawableWidth_ = std::max(dw, 1);
    drawableHeight_ = std::max(dh, 1);
    if (input_) input_->setSizes(ww, wh, drawableWidth_, drawableHeight_);
}

void Window::setPaused(World& world) {
    audio_.setPaused(minimized_);  // nobody is looking: silence; merely unfocused: keep playing
    const bool paused = !focused_ || minimized_;
    if (paused == paused_) return;
    paused_ = paused;
    redraw_ = true;
    if (paused) input_->releaseAll();
    world.log().info(paused ? (minimized_ ? "window: paused (minimised)" : "window: paused (focus lost)")
                            : "window: resumed");
    world.pause(paused);
}

bool Window::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::setFullscreen(bool on) {
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::noteWindowed() {
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(display, &bounds);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    windowed_.display = display;
    windowed_.x = x - bounds.x;
    windowed_.y = y - bounds.y;
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlace Window::place() const {
    WindowPlace p = windowed_;
    p.fullscreen = fullscreen();
    return p;
}

void Window::setPlace(const WindowPlace& kept) {
    if (!window_) return;
    std::vector<DisplayArea> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) break;
        displays.push_back({r.x, r.y, r.w, r.h});
    }
    const WindowPlace p = placeWindow(kept, displays);
    if (!displays.empty()) {
        const DisplayArea& on = displays[static_cast<std::size_t>(p.display)];
        SDL_SetWindowSize(window_, std::max(p.width, kMinWindowWidth), std::max(p.height, kMinWindowHeight));
        SDL_SetWindowPosition(window_, on.x + p.x, on.y + p.y);
    }
    noteWindowed();
    if (p.fullscreen) setFullscreen(true);
    refreshSizes();
}

void Window::setIcon(const Sprite& icon) {
    if (!window_ || !icon.hasPixels()) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels.data()), icon.width,
                                                        icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

namespace {

std::optional<DeviceInput::PadButton> padButton(Uint8 button) {
    using B = DeviceInput::PadButton;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return B::A;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_Y:
            return B::OtherFace;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return B::Shoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return B::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return B::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return B::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return B::DpadRight;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return B::Start;
        default:
            return std::nullopt;  // back, stick clicks, paddles
    }
}

float axis01(Sint16 value) { return static_cast<float>(value) / 32767.0f; }

}  // namespace

void Window::handle(World& world, const SDL_Event& e) {
    const bool press = (e.type == SDL_KEYDOWN && !e.key.repeat &&
                        (e.key.keysym.sym == SDLK_SPACE || e.key.keysym.sym == SDLK_UP)) ||
                       (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
                        e.button.button == SDL_BUTTON_LEFT) ||
                       e.type == SDL_FINGERDOWN;
    if (press) pressesRead_.push_back(e.common.timestamp);
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_SPACE)
                input_->key(DeviceInput::Key::Space, down, e.key.repeat != 0);
            else if (key == SDLK_UP)
                input_->key(DeviceInput::Key::Up, down, e.key.repeat != 0);
            else if (down && !e.key.repeat && key == SDLK_ESCAPE)
                quit_ = input_->escape();
            else if (down && !e.key.repeat &&
                     (key == SDLK_F11 ||
                      ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))))
                setFullscreen(!fullscreen());
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input_->mouseButton(e.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(e.button.x),
                                static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_->mouseMoved(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_FINGERDOWN:
            input_->fingerDown(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERMOTION:
            input_->fingerMoved(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
            break;
        case SDL_FINGERUP:
            input_->fingerUp(e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redraw_ = true;
                    refreshSizes();
                    noteWindowed();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    noteWindowed();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    setPaused(world);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    setPaused(world);
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            SDL_GameControllerOpen(e.cdevice.which);  // a device index; its events carry the instance id
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            input_->padRemoved(e.cdevice.which);
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                SDL_GameControllerClose(pad);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto button = padButton(e.cbutton.button))
                input_->padButton(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                input_->padTrigger(e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                   axis01(e.caxis.value));
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
                if (pad)
                    input_->padStick(e.caxis.which, axis01(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)),
                                     axis01(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
            }
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture) audio_.deviceRemoved(e.adevice.which, world.log());
            break;
        case SDL_AUDIODEVICEADDED:
            if (!e.adevice.iscapture && sound_) audio_.deviceAdded(world.log());
            break;
        default:
            break;
    }
}

std::optional<double> Window::beginFrame(World& world) {
    if (!window_) return std::nullopt;
    if (!attached_) attach(world);
    SDL_Event e;
    if (paused_ && !redraw_ && !quit_) {
        // Paused, its picture drawn: sleep until something happens, waking now and then for the
        // clock.
        if (SDL_WaitEventTimeout(&e, kPausedWaitMs)) handle(world, e);
    }
    while (!quit_ && SDL_PollEvent(&e)) handle(world, e);
    if (quit_) return std::nullopt;
    // Minimised is read from the window's state once the events are in, not from each event:
    // mapping a new window may report it hidden and shown again on the way, which is no pause.
    // Window managers without the desktop hints iconify by unmapping, so hidden counts too.
    const bool minimized = SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN);
    if (minimized != minimized_) {
        minimized_ = minimized;
        redraw_ = true;
        setPaused(world);
    }

    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (lastFrameStart_ != 0) {
        lastDuration_ = seconds(now - lastFrameStart_);
        // The statistics are about frames someone sees.
        if (!lastPaused_ && !paused_) intervalMs_.push_back(static_cast<float>(lastDuration_ * 1000));
    }
    lastPaused_ = paused_;
    lastFrameStart_ = frameStart_ = now;
    return lastDuration_;
}

void Window::endFrame(World& world, std::vector<std::uint8_t>* capture) {
    if (!window_ || !attached_) return;
    // Paused, only a changed picture is drawn: the first paused frame, or one the window lost.
    const bool draw = !minimized_ && (!paused_ || redraw_ || capture);
    if (paused_ && (draw || minimized_)) redraw_ = false;  // minimised, the window shows nothing to keep
    if (draw) {
        scene_->draw(world, drawableWidth_, drawableHeight_);
        if (capture) {
            capture->resize(static_cast<std::size_t>(drawableWidth_) * drawableHeight_ * 4);
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, capture->data(), drawableWidth_ * 4);
            for (std::size_t i = 3; i < capture->size(); i += 4) (*capture)[i] = 255;
        }
    }
    // After the frame: what it started (a slash's beep) goes out with this batch.
    audio_.feed(world.audio(), world.time().unscaledDeltaTime());
    if (draw) {
        SDL_RenderPresent(renderer_);
        ++drawn_;
        const std::uint32_t shown = SDL_GetTicks();
        for (const std::uint32_t at : pressesRead_) pressToPresentMs_.push_back(static_cast<float>(shown - at));
    }
    pressesRead_.clear();
    if (!paused_) workMs_.push_back(static_cast<float>(seconds(SDL_GetPerformanceCounter() - frameStart_) * 1000));
    if (!paused_) pace();
}

void Window::pace() {
    if (vsync_) {
        // Trust vsync only while it holds the rate: some drivers claim it and present at once.
        const std::size_t n = intervalMs_.size();
        if (n < kVsyncCheckFrames || n % kVsyncCheckFrames != 0) return;
        double sum = 0;
        for (std::size_t i = n - kVsyncCheckFrames; i < n; ++i) sum += intervalMs_[i];
        if (sum / kVsyncCheckFrames >= 0.95 * 1000.0 / targetFps_) return;
        vsync_ = false;
    }
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = frequency / static_cast<std::uint64_t>(targetFps_);
    std::uint64_t now = SDL_GetPerformanceCounter();
    // Deadlines follow each other by one period, so the rate holds on average; after a stall
    // (more than a frame late) they start over from now instead of racing to catch up.
    if (nextDeadline_ == 0 || now > nextDeadline_ + period) nextDeadline_ = now;
    nextDeadline_ += period;
    if (now >= nextDeadline_) return;
    const double wait = seconds(nextDeadline_ - now);
    // A busy system wakes sleepers up to a few milliseconds late: sleep to 1.5 ms short of the
    // deadline, then spin. (Yielding in the spin hands the core away, maybe for a whole slice.)
    if (wait > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(wait - 0.0015));
    while (SDL_GetPerformanceCounter() < nextDeadline_) {
    }
}

FrameStats Window::stats() const {
    FrameStats s;
    s.frames = static_cast<int>(workMs_.size());
    s.drawn = drawn_;
    s.workMean = mean(workMs_);
    s.workP99 = percentile99(workMs_);
    s.intervalMean = mean(intervalMs_);
    s.intervalP99 = percentile99(intervalMs_);
    s.presses = static_cast<int>(pressToPresentMs_.size());
    s.pressToPresentMean = mean(pressToPresentMs_);
    for (const float ms : pressToPresentMs_) s.pressToPresentMax = std::max<double>(s.pressToPresentMax, ms);
    return s;
}

}  // namespace engine
