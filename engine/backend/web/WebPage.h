#pragma once
// The game on a web page: the canvas, the browser's events and its frame clock around one World,
// on Emscripten's HTML5 API: the session's host (engine/platform/Host.h), as the desktop window is
// (engine/backend/sdl/Window.h).
//
// - Size: the page's style sizes the canvas (web/shell.html fills a portrait screen); the canvas
//   draws at its size in device pixels, which is also the screen size the game reads and the
//   space of every input position (origin bottom-left, y up). It follows resizes, turns of the
//   phone and zoom changes.
// - Input: the numbers go through DeviceInput (engine/input/DeviceInput.h, which needs no
//   SDL). A device with a touch screen is a phone for the game from the start: it reads touches
//   only. Elsewhere the left mouse button is the press; Space and Up press too. Touches are kept
//   from the browser (no scrolling, no zoom, no mouse events made from them); a cancelled touch
//   cancels every press, as the browser took over. Escape is the back key while the game
//   captures it (Input::setBackCaptured), and the browser's otherwise.
// - Events wait for the next frame and go in, in the order they came; a release of something
//   pressed since the last frame (a quick tap) waits one frame more, with everything after it,
//   so that every press is seen down for at least one frame.
// - The page being hidden (another tab, the phone locked) runs the pause hooks with true, being
//   shown again with false; the first frame after that lasts 1/60 s, not the time away. Losing
//   focus lets go of what is held (its release would never arrive) but does not pause.
// - Frames come from requestAnimationFrame; each one lasts the real time since the previous.
// - Sound: see WebAudio.h.
//
// For tests and tools, the page's `rimwhirl.describe()` returns describe() as an object.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/web/WebAudio.h"
#include "engine/platform/Host.h"
#include "engine/render/Sprite.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenUiEvent;

namespace engine {

class CanvasRenderer;
class DeviceInput;
class World;

struct PageSettings {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    bool sound = true;
    /// A still picture for comparisons: frames of exactly 1/60 s (as the headless desktop runs)
    /// until the world's clock reaches this many seconds, then the page shows that frame and the
    /// world waits. None: the display's frame clock, for ever.
    std::optional<double> stillAt;
};

class WebPage final : public Host {
public:
    explicit WebPage(PageSettings settings = {});
    ~WebPage() override;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    /// Calls `frame` once per display refresh from now on, for as long as the page lives. The
    /// first beginFrame attaches the world: its input, its mixer, the page's event handlers.
    void run(std::function<void()> frame);

    /// The input of the events since the last frame is in world.input(); returns the real
    /// seconds since the previous frame began.
    std::optional<double> beginFrame(World& world) override;
    /// Draws the world on the canvas and feeds the audio.
    void endFrame(World& world) override;

    /// Makes the page's copies of these pictures at the third frame, before it draws and well
    /// before play starts (CanvasRenderer::preload); a still picture has them too.
    void preload(std::vector<SpritePtr> sprites);

    /// Canvas size in device pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool paused() const { return hidden_; }
    long frames() const { return frames_; }
    /// The time stamp of the frame being run, in milliseconds from the page's time origin.
    double frameTimeMs() const { return nowMs_; }
    /// Whether the still picture asked for is on the canvas.
    bool still() const { return still_; }

    /// What the game adds to describe(): JSON object members (no braces) for this world on a screen
    /// of width x height device pixels, boxes multiplied by `scale` (CSS pixels per device pixel).
    using SceneDescriber = std::function<std::string(World& world, int width, int height, double scale)>;
    void setSceneDescriber(SceneDescriber describer) { describer_ = std::move(describer); }

    /// JSON: {"width", "height" (CSS pixels), "pixelWidth", "pixelHeight", "paused", "frames", "still",
    /// "texts": [the labels drawn], then the scene describer's members}, boxes in CSS pixels from
    /// the canvas's top-left corner.
    std::string describe() const;
    /// describe(), kept until the next call: for the page's side, which reads it from memory.
    const char* describeForPage();

private:
    /// One browser event for the input, as DeviceInput takes it.
    struct PendingInput {
        enum class Kind {
            FingerDown,
            FingerMove,
            FingerUp,
            MouseDown,
            MouseUp,
            MouseMove,
            KeyDown,
            KeyUp,
            ReleaseAll,
            Back
        };
        Kind kind;
        std::int64_t id = 0;  // finger, or the key (DeviceInput::Key)
        float x = 0, y = 0;   // finger: shares of the canvas; mouse: CSS pixels from its corner
        bool repeat = false;
    };

    void attach(World& world);
    void applyInput();
    void refreshSizes();
    void setHidden(bool hidden);
    void registerHandlers();
    void removeHandlers();

    // Emscripten's callbacks, with this page as their user data.
    static int onFrame(double timeMs, void* page);
    static int onTouch(int type, const EmscriptenTouchEvent* e, void* page);
    static int onMouse(int type, const EmscriptenMouseEvent* e, void* page);
    static int onKey(int type, const EmscriptenKeyboardEvent* e, void* page);
    static int onBlur(int type, const EmscriptenFocusEvent* e, void* page);
    static int onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* page);
    static int onResize(int type, const EmscriptenUiEvent* e, void* page);

    PageSettings settings_;
    std::function<void()> frame_;
    World* world_ = nullptr;
    std::unique_ptr<CanvasRenderer> renderer_;
    std::unique_ptr<DeviceInput> input_;
    WebAudio audio_;

    double cssWidth_ = 1, cssHeight_ = 1, cssLeft_ = 0, cssTop_ = 0;
    int width_ = 1, height_ = 1;
    bool hidden_ = false;
    bool handlers_ = false;
    double nowMs_ = 0, lastFrameMs_ = -1;
    long frames_ = 0;
    bool still_ = false, drawStill_ = false;
    std::vector<SpritePtr> preload_;
    std::string description_;
    SceneDescriber describer_;
    std::vector<PendingInput> pending_;
};

}  // namespace engine
