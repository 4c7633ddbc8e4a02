/*
 * Builds the backend that drives a run's frames and, where asked, captures one of them.
 * MakeBackend picks a frame source and may wrap it in DescribingBackend, which forwards each call
 * to the inner one. The capture happens in endFrame(), which sets a flag; the next beginFrame()
 * sees it and returns nothing, which ends the run. finish() then turns what happened into the exit
 * status, so a failed write is printed at once but reported only there.
 */
#include "app/WindowRun.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "content/Artwork.h"
#include "content/ScreenDescription.h"
#include "engine/backend/headless/Png.h"
#include "engine/backend/headless/SimulatedClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#ifdef RIMWHIRL_HAS_WINDOW
#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/backend/sdl/Window.h"
#endif

namespace app {
namespace {

/// When the picture is due and what became of it.
class PictureTaker {
public:
    // Without --screenshot the path is empty, which wanted() reads as no picture asked for.
    PictureTaker(const Options& options, std::FILE* err)
        : file_(options.screenshotFile.value_or("")), at_(options.screenshotAt.value_or(0)), err_(err) {}

    bool wanted() const { return !file_.empty(); }
    // The tolerance covers rounding in the summed frame times: with --at 2, a frame that ends a
    // hair under 2 s still counts, instead of the one after it.
    bool due(engine::World& world) const {
        return wanted() && !taken_ && world.time().realTime() >= at_ - engine::kTimeEpsilon;
    }
    bool taken() const { return taken_; }

    // The flag is set before the write, so a failed write also ends the run and is not tried
    // again.
    void write(int width, int height, const std::vector<std::uint8_t>& rgba) {
        taken_ = true;
        std::string error;
        if (!engine::writePng(file_, width, height, rgba, error)) {
            std::fprintf(err_, "rimwhirl: %s\n", error.c_str());
            status_ = kExitFiles;
        }
    }

    // No picture wanted gives kExitOk, a picture attempted gives the result of its write, and a
    // run that stopped too early gives kExitUsage with a message.
    int finish(engine::World& world) {
        if (!wanted() || taken_) return status_;
        std::fprintf(err_, "rimwhirl: --screenshot: the run ended at %.3f s, before --at %g\n", world.time().realTime(),
                     at_);
        return kExitUsage;
    }

private:
    std::string file_;
    double at_;
    std::FILE* err_;
    bool taken_ = false;
    int status_ = kExitOk;
};

#ifdef RIMWHIRL_HAS_WINDOW

// A headless run that wants a picture: every frame goes through picture_, but render() is called
// just for the frame that is due.
class PictureBackend final : public Backend {
public:
    PictureBackend(const Options& options, std::FILE* err)
        : picture_(options.screenWidth, options.screenHeight), taker_(options, err) {}

    // The constructor cannot return a failure, so MakeFrameBackend asks here before it hands the
    // backend out.
    bool ok() const { return picture_.ok(); }
    const std::string& error() const { return picture_.error(); }

    std::optional<double> beginFrame(engine::World& world) override {
        if (taker_.taken()) return std::nullopt;
        return picture_.beginFrame(world);
    }
    void endFrame(engine::World& world) override {
        if (taker_.due(world)) taker_.write(picture_.width(), picture_.height(), picture_.render(world));
    }
    int finish(engine::World& world) override { return taker_.finish(world); }

private:
    engine::OffscreenPicture picture_;
    PictureTaker taker_;
};

class WindowBackend final : public Backend {
public:
    WindowBackend(const Options& options, std::FILE* err) : taker_(options, err) {}

    bool open(std::string& error) { return window_.open(engine::WindowSettings{}, error); }

    // Keeps only the address: the store must live until finish(), which saves the window's place
    // in it. The window is already open by now, since MakeFrameBackend returns it only after
    // open() succeeds.
    void useStore(engine::KeyValueStore& store) override {
        store_ = &store;
        if (const auto kept = engine::loadWindowPlace(store)) window_.setPlace(*kept);
    }
    std::optional<double> beginFrame(engine::World& world) override {
        if (taker_.taken()) return std::nullopt;
        return window_.beginFrame(world);
    }
    void endFrame(engine::World& world) override {
        if (!taker_.due(world)) {
            window_.endFrame(world);
        } else {
            // The same call that ends the frame fills the buffer, so the file holds this very
            // frame; other frames pass no buffer.
            std::vector<std::uint8_t> rgba;
            window_.endFrame(world, &rgba);
            taker_.write(window_.width(), window_.height(), rgba);
        }
        // The desktop's picture for the window waits until the first frame is up.
        if (!iconSet_) {
            // Set before the icon is looked at, so a missing one is not looked for again on each
            // frame.
            iconSet_ = true;
            if (const engine::SpritePtr& icon = artwork().appIcon) window_.setIcon(*icon);
        }
    }
    int finish(engine::World& world) override {
        const engine::FrameStats s = window_.stats();
        if (s.frames > 0) {
            char line[240];
            std::snprintf(line, sizeof line,
                          "window: %d frames on the %s renderer; work mean %.2f ms, p99 %.2f ms; "
                          "frame interval mean %.2f ms, p99 %.2f ms",
                          s.frames, window_.rendererName().c_str(), s.workMean, s.workP99, s.intervalMean,
                          s.intervalP99);
            world.log().info(line);
        }
        if (s.presses > 0) {
            char line[160];
            std::snprintf(line, sizeof line, "window: %d presses; press to present mean %.1f ms, max %.1f ms", s.presses,
                          s.pressToPresentMean, s.pressToPresentMax);
            world.log().info(line);
        }
        // Saved before the picture's result is returned, so a run whose picture failed still keeps
        // the window's place. Without a useStore() call there is nowhere to save it.
        if (store_) engine::saveWindowPlace(*store_, window_.place());
        return taker_.finish(world);
    }

private:
    engine::Window window_;
    PictureTaker taker_;
    bool iconSet_ = false;
    engine::KeyValueStore* store_ = nullptr;
};

#endif

/// Around another backend: after the frame at --at, writes what is on screen (--describe) and
/// ends the run there, as --screenshot does at the same frame.
class DescribingBackend final : public Backend {
public:
    // describeFile is dereferenced unchecked, so it must be set; MakeBackend builds this class
    // only then.
    DescribingBackend(std::unique_ptr<Backend> inner, const Options& options, std::FILE* err)
        : inner_(std::move(inner)), file_(*options.describeFile), at_(options.screenshotAt.value_or(0)), err_(err) {}

    void useStore(engine::KeyValueStore& store) override { inner_->useStore(store); }
    std::optional<double> beginFrame(engine::World& world) override {
        if (written_) return std::nullopt;
        return inner_->beginFrame(world);
    }
    void endFrame(engine::World& world) override {
        // The inner backend goes first, so that its picture, if due, is of the same world state as
        // the description: no step runs in between.
        inner_->endFrame(world);
        // The same test as PictureTaker::due(), with the same time and tolerance, so both captures
        // fall on one frame. Keep the two alike.
        if (written_ || world.time().realTime() < at_ - engine::kTimeEpsilon) return;
        written_ = true;
        const std::string json = DescribeScreen(world, world.input().screenWidth(), world.input().screenHeight());
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        const bool ok = f && std::fwrite(json.data(), 1, json.size(), f) == json.size();
        // Buffered bytes may fail to reach the disk only at the close, so that counts as a failed
        // write too; f is set to null to mark it.
        if (f && std::fclose(f) != 0) f = nullptr;
        if (!ok || !f) {
            std::fprintf(err_, "rimwhirl: --describe: cannot write %s\n", file_.c_str());
            status_ = kExitFiles;
        }
    }
    int finish(engine::World& world) override {
        // Called whatever became of the description, because the window logs its figures and saves
        // its place there. Its failure wins: with both captures asked for at 5 s and a run that
        // ends at 3 s, only the --screenshot message is printed.
        const int inner = inner_->finish(world);
        if (inner != kExitOk) return inner;
        if (written_) return status_;
        std::fprintf(err_, "rimwhirl: --describe: the run ended at %.3f s, before --at %g\n", world.time().realTime(),
                     at_);
        return kExitUsage;
    }

private:
    std::unique_ptr<Backend> inner_;
    std::string file_;
    double at_;
    std::FILE* err_;
    bool written_ = false;
    int status_ = kExitOk;
};

/// No window and no audio device: the simulated clock.
class HeadlessBackend final : public Backend {
public:
    std::optional<double> beginFrame(engine::World& world) override { return clock_.beginFrame(world); }
    void endFrame(engine::World& world) override { clock_.endFrame(world); }

private:
    engine::SimulatedClock clock_;
};

std::unique_ptr<Backend> MakeFrameBackend(const Options& options, std::FILE* err, std::string& error, int& status) {
    // Needs no window support, so it is tested before the build switch and works in either build.
    // Past this line, a headless run is one that wants a picture, which is what the error text
    // below relies on.
    if (options.headless && !options.screenshotFile) return std::make_unique<HeadlessBackend>();
#ifdef RIMWHIRL_HAS_WINDOW
    if (options.headless) {
        auto picture = std::make_unique<PictureBackend>(options, err);
        if (picture->ok()) return picture;
        error = picture->error();
        status = kExitFiles;
        return nullptr;
    }
    auto window = std::make_unique<WindowBackend>(options, err);
    if (window->open(error)) return window;
    status = kExitFiles;
    return nullptr;
#else
    (void)err;
    error = options.headless ? "--screenshot needs the SDL2 backend: build with -DRIMWHIRL_WINDOW=ON"
                             : "built without the window (RIMWHIRL_WINDOW=OFF): use --headless";
    status = kExitUsage;
    return nullptr;
#endif
}

}  // namespace

std::unique_ptr<Backend> MakeBackend(const Options& options, std::FILE* err, std::string& error, int& status) {
    // On failure error and status are already filled in and the null goes straight back; on
    // success neither is given a value here.
    std::unique_ptr<Backend> frames = MakeFrameBackend(options, err, error, status);
    if (!frames || !options.describeFile) return frames;
    return std::make_unique<DescribingBackend>(std::move(frames), options, err);
}

}  // namespace app
