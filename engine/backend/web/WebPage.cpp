/*
 * Runs a World in a browser page. Each display refresh enters onFrame(), which calls the function
 * given to run(); within a frame, beginFrame() applies input and returns the time step, then
 * endFrame() draws and feeds the audio. Input handlers only append to pending_, so the world meets
 * input at one point of the frame, while resizing and hiding take effect at once. The first
 * beginFrame() attaches the world; until then input_ is null and the input handlers queue nothing.
 */
#include "engine/backend/web/WebPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/backend/web/CanvasRenderer.h"
#include "engine/backend/web/PageCalls.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/Input.h"
#include "engine/storage/localstorage/LocalStorageStore.h"

namespace engine {
namespace {

// The step used when there is no earlier time stamp to measure from, and for every frame on the
// way to a still picture.
constexpr double kFirstFrameSeconds = 1.0 / 60;
const char* const kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

WebPage& pageOf(void* page) { return *static_cast<WebPage*>(page); }

}  // namespace

WebPage::WebPage(PageSettings settings)
    : settings_(std::move(settings)), renderer_(std::make_unique<CanvasRenderer>()) {}

WebPage::~WebPage() {
    // The browser's callbacks hold this object's address, so they must be gone before it is.
    removeHandlers();
    rw_page_attach(nullptr);
}

void WebPage::preload(std::vector<SpritePtr> sprites) { preload_ = std::move(sprites); }

void WebPage::run(std::function<void()> frame) {
    frame_ = std::move(frame);
    // onFrame() returns non-zero each time, so the refreshes keep coming and this object has to
    // outlive them.
    rw_page_frames(&WebPage::onFrame, this);
}

int WebPage::onFrame(double timeMs, void* page) {
    WebPage& self = pageOf(page);
    // Stored before the frame function runs, because beginFrame() measures the step from it.
    self.nowMs_ = timeMs;
    if (self.frame_) self.frame_();
    // A still picture's frames run back to back, as fast as the headless desktop's.
    if (self.settings_.stillAt)
        while (self.frame_ && !self.still_) self.frame_();
    return EM_TRUE;
}

void WebPage::attach(World& world) {
    // The order below matters: refreshSizes() passes sizes on only once input_ exists, the
    // handlers turn positions into canvas coordinates with those sizes, and the log line prints
    // them.
    world_ = &world;
    // A touch screen makes a phone of the page before the first touch: the game then never
    // reads the mouse, not even for a press that comes before any finger.
    if (rw_page_touch_screen()) world.input().setMobilePlatform(true);
    input_ = std::make_unique<DeviceInput>(world.input());
    refreshSizes();
    registerHandlers();
    rw_page_attach(this);
    world.log().info("page: " + std::to_string(width_) + "x" + std::to_string(height_) + " canvas pixels" +
                     (world.input().isMobilePlatform() ? ", touch screen" : ""));
    audio_.open(world.audio().sampleRate(), settings_.sound, world.log());
}

void WebPage::registerHandlers() {
    if (handlers_) return;
    handlers_ = true;
    const char* canvas = settings_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_FALSE, &WebPage::onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_FALSE, &WebPage::onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_FALSE, &WebPage::onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, &WebPage::onTouch);
    // Down on the canvas; moves and the release anywhere, so a drag off the canvas still ends.
    emscripten_set_mousedown_callback(canvas, this, EM_FALSE, &WebPage::onMouse);
    emscripten_set_mousemove_callback(kWindow, this, EM_FALSE, &WebPage::onMouse);
    emscripten_set_mouseup_callback(kWindow, this, EM_FALSE, &WebPage::onMouse);
    emscripten_set_keydown_callback(kWindow, this, EM_FALSE, &WebPage::onKey);
    emscripten_set_keyup_callback(kWindow, this, EM_FALSE, &WebPage::onKey);
    emscripten_set_blur_callback(kWindow, this, EM_FALSE, &WebPage::onBlur);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &WebPage::onVisibility);
    emscripten_set_resize_callback(kWindow, this, EM_FALSE, &WebPage::onResize);
}

void WebPage::removeHandlers() {
    // A null callback unregisters a listener. Whatever registerHandlers() adds needs its
    // counterpart here, on the same target.
    if (!handlers_) return;
    handlers_ = false;
    const char* canvas = settings_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(kWindow, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(kWindow, nullptr, EM_FALSE, nullptr);
    emscripten_set_keydown_callback(kWindow, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(kWindow, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(kWindow, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_resize_callback(kWindow, nullptr, EM_FALSE, nullptr);
}

// Reads the canvas's place and size in CSS pixels and derives its pixel size: 390 x 844 at a
// device ratio of 3 becomes 1170 x 2532. The lower bound of 1 keeps later divisions by these sizes
// away from zero.
void WebPage::refreshSizes() {
    double rect[4] = {0, 0, 1, 1};
    rw_page_canvas_rect(rect);
    cssLeft_ = rect[0];
    cssTop_ = rect[1];
    cssWidth_ = std::max(rect[2], 1.0);
    cssHeight_ = std::max(rect[3], 1.0);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
    // Setting a canvas's size clears it, even to the same size, so this happens only on a real
    // change.
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        emscripten_set_canvas_element_size(settings_.canvas.c_str(), w, h);
    }
    if (input_)
        input_->setSizes(static_cast<int>(std::lround(cssWidth_)), static_cast<int>(std::lround(cssHeight_)), width_,
                         height_);
}

void WebPage::setHidden(bool hidden) {
    // Repeated reports are ignored, as are those that come before a world is attached.
    if (hidden == hidden_ || !world_) return;
    hidden_ = hidden;
    if (hidden)
        pending_.push_back({PendingInput::Kind::ReleaseAll});
    else
        lastFrameMs_ = -1;  // the time away is not a frame
    world_->pause(hidden);
    audio_.pause(hidden);
}

// Replays queued input in order, but stops before a release whose press was applied in this same
// call. Otherwise a tap shorter than a frame would be down and up again before the game looked.
// With down 7, up 7, down 8 waiting, this frame applies down 7, and the next applies up 7 and down
// 8.
void WebPage::applyInput() {
    using Kind = PendingInput::Kind;
    // What went down in this batch: its release waits for the next frame.
    std::vector<std::int64_t> fingersDown;
    bool mouseDown = false;
    // One bit per key, numbered by its Key value, which therefore has to stay below 32.
    unsigned keysDown = 0;
    std::size_t i = 0;
    for (; i < pending_.size(); ++i) {
        const PendingInput& p = pending_[i];
        const bool quickRelease = (p.kind == Kind::FingerUp &&
                                   std::find(fingersDown.begin(), fingersDown.end(), p.id) != fingersDown.end()) ||
                                  (p.kind == Kind::MouseUp && mouseDown) ||
                                  (p.kind == Kind::KeyUp && (keysDown & (1u << p.id))) ||
                                  (p.kind == Kind::ReleaseAll && (mouseDown || keysDown || !fingersDown.empty()));
        // Stopping, rather than skipping the one release, keeps everything behind it in order.
        if (quickRelease) break;
        switch (p.kind) {
            case Kind::FingerDown:
                // Finger positions are shares of the canvas, while mouse positions further down
                // are CSS pixels from its corner.
                input_->fingerDown(p.id, p.x, p.y);
                fingersDown.push_back(p.id);
                break;
            case Kind::FingerMove:
                input_->fingerMoved(p.id, p.x, p.y);
                break;
            case Kind::FingerUp:
                input_->fingerUp(p.id, p.x, p.y);
                break;
            case Kind::MouseDown:
                input_->mouseButton(true, p.x, p.y);
                mouseDown = true;
                break;
            case Kind::MouseUp:
                input_->mouseButton(false, p.x, p.y);
                break;
            case Kind::MouseMove:
                input_->mouseMoved(p.x, p.y);
                break;
            case Kind::KeyDown:
            case Kind::KeyUp: {
                const bool down = p.kind == Kind::KeyDown;
                input_->key(static_cast<DeviceInput::Key>(p.id), down, p.repeat);
                // An automatic repeat is no new press: the key went down earlier, so its release
                // need not wait a frame.
                if (down && !p.repeat) keysDown |= 1u << p.id;
                break;
            }
            case Kind::ReleaseAll:
                input_->releaseAll();
                break;
            case Kind::Back:
                // Asked again here, since the game may have stopped capturing back after onKey()
                // queued the press.
                if (world_->input().backCaptured()) world_->input().pressBack();
                break;
        }
    }
    // Drops just what was applied; a release held back is now first in line for the next frame.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Returns the seconds this frame should advance, or nothing once the still picture has been drawn.
std::optional<double> WebPage::beginFrame(World& world) {
    if (!world_) attach(world);
    if (rw_page_layout_changed()) refreshSizes();
    applyInput();
    // Still mode ignores the clock and takes fixed steps. The test adds the coming step to the
    // current time: for a still at 2 s, the frame starting at 119/60 s is the one drawn. The
    // epsilon absorbs rounding in the summed steps.
    if (settings_.stillAt) {
        if (still_) return std::nullopt;
        // Only the frame that reaches the still time is drawn.
        drawStill_ = world.time().realTime() + kFirstFrameSeconds >= *settings_.stillAt - kTimeEpsilon;
        return kFirstFrameSeconds;
    }
    double seconds = kFirstFrameSeconds;
    // Stamps 16 ms apart give 0.016 s. The first frame, the first after being hidden, and a stamp
    // that did not advance use the default step.
    if (lastFrameMs_ >= 0 && nowMs_ > lastFrameMs_) seconds = (nowMs_ - lastFrameMs_) / 1000.0;
    lastFrameMs_ = nowMs_;
    return seconds;
}

void WebPage::endFrame(World& world) {
    if (!world_) return;
    // At the third frame, well before play starts: neither the first frame nor the one after it
    // (which makes the sounds) is kept waiting.
    if (frames_ > 1 && !preload_.empty()) {
        renderer_->preload(preload_);
        // Emptying the list makes this a one-time upload.
        preload_.clear();
    }
    // On the way to a still, the earlier frames are neither drawn nor heard.
    if (!settings_.stillAt || drawStill_) {
        // Setting still_ ends the loop in onFrame() and makes later beginFrame() calls return
        // nothing.
        still_ = settings_.stillAt.has_value();
        renderer_->draw(world, width_, height_);
        // After the frame: what it started (a slash's beep) goes out with this batch.
        audio_.feed(world.audio(), world.time().unscaledDeltaTime());
    }
    if (frames_++ == 0) rw_page_first_frame();
}

// --- events -------------------------------------------------------------------------------------

int WebPage::onTouch(int type, const EmscriptenTouchEvent* e, void* page) {
    WebPage& self = pageOf(page);
    if (!self.input_) return EM_TRUE;
    using Kind = PendingInput::Kind;
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        // A cancelled touch has no proper end, so everything held is let go, not just that finger.
        self.pending_.push_back({Kind::ReleaseAll});
        return EM_TRUE;
    }
    const Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Kind::FingerDown
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::FingerMove
                                                           : Kind::FingerUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that merely rest on the screen; queuing those would repeat
        // their presses or lift them wrongly.
        if (!t.isChanged) continue;
        // Positions in CSS pixels from the canvas's corner, as shares of the canvas.
        const float x = static_cast<float>((t.clientX - self.cssLeft_) / self.cssWidth_);
        // With the canvas 50 pixels down and 400 high, a touch at 150 gives 0.25. A finger dragged
        // off the canvas gives values below 0 or above 1.
        const float y = static_cast<float>((t.clientY - self.cssTop_) / self.cssHeight_);
        self.pending_.push_back({kind, t.identifier, x, y});
    }
    return EM_TRUE;  // no scrolling, no zoom, no mouse events made up from the touch
}

int WebPage::onMouse(int type, const EmscriptenMouseEvent* e, void* page) {
    WebPage& self = pageOf(page);
    if (!self.input_) return EM_FALSE;
    const float x = static_cast<float>(e->clientX - self.cssLeft_);
    const float y = static_cast<float>(e->clientY - self.cssTop_);
    using Kind = PendingInput::Kind;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        self.pending_.push_back({Kind::MouseMove, 0, x, y});
        return EM_FALSE;
    }
    // Only the main button plays; the others keep their browser behaviour.
    if (e->button != 0) return EM_FALSE;
    self.pending_.push_back({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::MouseDown : Kind::MouseUp, 0, x, y});
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;  // no text selection on the canvas
}

int WebPage::onKey(int type, const EmscriptenKeyboardEvent* e, void* page) {
    WebPage& self = pageOf(page);
    if (!self.input_) return EM_FALSE;
    // Escape is the back key while the game asks for it (an overlay or an advert card is up).
    if (std::strcmp(e->code, "Escape") == 0) {
        // Without capture, Escape stays with the browser. world_ is set here, because attach()
        // sets it before creating input_.
        if (!self.world_->input().backCaptured()) return EM_FALSE;
        // One press queues one Back: repeats and the key's release are swallowed.
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat) self.pending_.push_back({PendingInput::Kind::Back});
        return EM_TRUE;
    }
    DeviceInput::Key key;
    if (std::strcmp(e->code, "Space") == 0)
        key = DeviceInput::Key::Space;
    else if (std::strcmp(e->code, "ArrowUp") == 0)
        key = DeviceInput::Key::Up;
    else
        return EM_FALSE;  // the browser's own keys stay the browser's
    // The key travels in the id field, which applyInput() casts back and uses as a bit number.
    self.pending_.push_back({type == EMSCRIPTEN_EVENT_KEYDOWN ? PendingInput::Kind::KeyDown : PendingInput::Kind::KeyUp,
                             static_cast<std::int64_t>(key), 0, 0, e->repeat != 0});
    return EM_TRUE;  // Space would scroll
}

int WebPage::onBlur(int, const EmscriptenFocusEvent*, void* page) {
    WebPage& self = pageOf(page);
    // A window without focus gets no key releases, so a held key would otherwise stay down.
    if (self.input_) self.pending_.push_back({PendingInput::Kind::ReleaseAll});
    return EM_FALSE;
}

int WebPage::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* page) {
    pageOf(page).setHidden(e->hidden != 0);
    return EM_FALSE;
}

int WebPage::onResize(int, const EmscriptenUiEvent*, void* page) {
    pageOf(page).refreshSizes();
    return EM_FALSE;
}

// --- the page's questions -----------------------------------------------------------------------

const char* WebPage::describeForPage() {
    // Kept in a member so that the returned pointer outlives this call.
    description_ = describe();
    return description_.c_str();
}

// Builds the JSON by hand; the label texts go through appendJsonString(), which quotes them.
std::string WebPage::describe() const {
    std::string out = "{\"width\":" + twoDecimals(cssWidth_) + ",\"height\":" + twoDecimals(cssHeight_) +
                      ",\"pixelWidth\":" + std::to_string(width_) + ",\"pixelHeight\":" + std::to_string(height_) +
                      ",\"paused\":" + (hidden_ ? "true" : "false") + ",\"frames\":" + std::to_string(frames_) +
                      ",\"still\":" + (still_ ? "true" : "false") +
                      ",\"texts\":[";
    if (renderer_) {
        const auto& texts = renderer_->lastTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) out += ',';
            appendJsonString(out, texts[i]);
        }
    }
    out += "]";
    // The describer's text is spliced into this object, so it must be bare members such as "a":1,
    // without braces and not empty. Its last argument is CSS pixels per canvas pixel: 390 / 1170
    // is about 0.33.
    if (world_ && describer_) out += "," + describer_(*world_, width_, height_, cssWidth_ / width_);
    out += "}";
    return out;
}

}  // namespace engine

/// The page's rimwhirl.describe(): JSON, valid until the next call (the page copies it at once).
extern "C" EMSCRIPTEN_KEEPALIVE const char* rw_page_describe(void* page) {
    return static_cast<engine::WebPage*>(page)->describeForPage();
}
