#include "app/Runner.h"

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "app/Autoplay.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "app/TraceOutput.h"
#include "app/WindowRun.h"
#include "content/Artwork.h"
#include "content/GameScene.h"
#include "content/Sounds.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/UrlOpener.h"
#include "engine/social/online/HttpBoardTransport.h"
#include "engine/social/online/OnlineSocial.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "services/RunContext.h"
#include "session/Session.h"
#include "social/LEADERBOARDIDS.h"
#ifdef RIMWHIRL_HAS_WINDOW
#include "engine/backend/sdl/SdlUrlOpener.h"
#endif

namespace app {
namespace {

// A headless frame takes microseconds: committing each level's progress on its own would spend
// most of the run waiting on the disk. Its writes are committed together at most this often (wall
// seconds), and its trace tells of them only once they are on disk.
constexpr double kHeadlessCommitSeconds = 0.25;

// Ctrl-C or a polite kill ends the loop after the current frame, so the quit hooks still run.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

/// Every game event passes here: on to the trace output when asked for, and watched for the
/// start of --until-level's level.
class RunEvents final : public engine::TraceSink {
public:
    RunEvents(std::optional<int> untilLevel, TraceOutput* output) : untilLevel_(untilLevel), output_(output) {}

    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override {
        if (output_) output_->event(name, fields);
        if (!untilLevel_ || name != "level_started") return;
        for (const auto& f : fields)
            if (f.key == "level" && f.kind == engine::TraceField::Kind::Int && f.integer == *untilLevel_)
                reached_ = true;
    }
    bool reached() const { return reached_; }

private:
    std::optional<int> untilLevel_;
    TraceOutput* output_;
    bool reached_ = false;
};

struct SignalHandlers {
    SignalHandlers() {
        stopSignal = 0;
        previousInt_ = std::signal(SIGINT, onStopSignal);
        previousTerm_ = std::signal(SIGTERM, onStopSignal);
        // A trace reader that went away (`| head`) shows as a failed write, not as a kill.
        previousPipe_ = std::signal(SIGPIPE, SIG_IGN);
    }
    ~SignalHandlers() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
        std::signal(SIGPIPE, previousPipe_);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    void (*previousInt_)(int) = nullptr;
    void (*previousTerm_)(int) = nullptr;
    void (*previousPipe_)(int) = nullptr;
};

void printError(std::FILE* err, const std::string& line) { std::fprintf(err, "rimwhirl: %s\n", line.c_str()); }

/// Links open in the system browser only from the window; headless runs log them.
struct LinkOpener {
    LinkOpener(bool window, engine::Log& log, RunContext& run) {
#ifdef RIMWHIRL_HAS_WINDOW
        if (window) opener_ = std::make_unique<engine::SdlUrlOpener>(&log);
#else
        (void)window;
        (void)log;
#endif
        run.linkOpener = opener_.get();
    }
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;

private:
    std::unique_ptr<engine::UrlOpener> opener_;
};

/// The artwork's pixels and the sounds' samples (some 30 and 40 ms of drawing and synthesis) are
/// made on another core while this thread opens the window, whose video and GL set-up mostly waits
/// on the window system and the driver. The first frames find them made or wait for the rest: a
/// sprite draws its pixels, a clip synthesises its samples, once, whichever thread asks first. A
/// headless run mixes no sound, so makes no samples, and draws pixels only for a picture
/// (--screenshot), there on the other core while the run plays up to it.
class AssetPreparation {
public:
    AssetPreparation(bool drawsPixels, bool mixesSound) {
        if (!drawsPixels && !mixesSound) return;
        try {
            thread_ = std::thread([drawsPixels, mixesSound] {
                prepare([drawsPixels, mixesSound] {
                    if (drawsPixels) {
                        const Artwork& art = artwork();
                        for (const engine::SpritePtr& sprite : everySprite(art)) sprite->hasPixels();
                        art.appIcon->hasPixels();
                    }
                    if (mixesSound) prepareSounds();
                });
            });
        } catch (const std::system_error&) {
            // No thread to be had: the frames make them themselves when they need them.
        }
    }
    ~AssetPreparation() {
        if (thread_.joinable()) thread_.join();
    }
    AssetPreparation(const AssetPreparation&) = delete;
    AssetPreparation& operator=(const AssetPreparation&) = delete;

private:
    template <typename Make>
    static void prepare(Make make) {
        try {
            make();
        } catch (const std::bad_alloc&) {
            // Left unmade: the frames try again when they need them, and report what fails there.
            return;
        }
#ifdef __GLIBC__
        // This thread's scratch buffers (the drawing canvases, the notes) were freed into a heap
        // of its own, which no other thread reuses: hand those pages back.
        malloc_trim(0);
#endif
    }

    std::thread thread_;
};

std::optional<std::string> LeaderboardUrl(const Options& options) {
    if (options.leaderboardUrl) return options.leaderboardUrl;
    const char* url = std::getenv("RIMWHIRL_LEADERBOARD_URL");
    if (url && *url) return std::string(url);
    return std::nullopt;
}

/// The options of a replay: the recording's start, headless, the rest as given (--trace,
/// --data-dir, --frames, --max-seconds, --until-level, --verbose).
Options replayOptions(const Options& given, const ReplayStart& start) {
    Options o = given;
    o.seed = start.seed;
    o.level = start.level;
    o.screenWidth = start.screenWidth;
    o.screenHeight = start.screenHeight;
    o.noAds = !start.ads;
    o.headless = true;
    return o;
}

}  // namespace

int RunGame(const Options& given, std::FILE* out, std::FILE* err) {
    // A replay brings its own seed, level, screen and adverts, and runs headless.
    std::optional<Replay> replay;
    if (given.replayFile) {
        std::string error;
        bool readFailed = false;
        replay = LoadReplay(*given.replayFile, error, readFailed);
        if (!replay) {
            printError(err, error);
            return readFailed ? kExitFiles : kExitUsage;
        }
    }
    const Options options = replay ? replayOptions(given, replay->start) : given;
    // First: it is joined last, whichever way the run ends.
    const AssetPreparation assets(!options.headless || options.screenshotFile.has_value(), !options.headless);
    // Headless, headless with a picture, the window (app/WindowRun.h), or the recorded frames.
    std::string backendError;
    int backendStatus = kExitOk;
    std::unique_ptr<Backend> backend =
        replay ? ReplayFrames(std::move(*replay)) : MakeBackend(options, err, backendError, backendStatus);
    if (!backend) {
        printError(err, backendError);
        return backendStatus;
    }

    // The script is read and checked before anything runs or is written.
    std::optional<ScriptPlayer> script;
    if (options.scriptFile) {
        bool readFailed = false;
        ScriptParse parsed = LoadScript(*options.scriptFile, readFailed);
        if (!parsed.ok()) {
            printError(err, parsed.error);
            return readFailed ? kExitFiles : kExitUsage;
        }
        script.emplace(std::move(parsed.touches));
    }

    // The log outlives the store (its warnings) and the store outlives the world (whose hooks
    // may still write progress while the world goes away).
    engine::Log storeLog;
    const bool verbose = options.verbose;
    const auto logSink = [err, verbose](engine::Log::Level level, std::string_view line) {
        const int length = static_cast<int>(line.size());
        if (level == engine::Log::Level::Warning) std::fprintf(err, "rimwhirl: warning: %.*s\n", length, line.data());
        else if (verbose) std::fprintf(err, "%.*s\n", length, line.data());
    };
    storeLog.setSink(logSink);
    std::string storeError;
    const auto dataDir = engine::resolveDataDir(options.dataDir.value_or(""));
    std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::open(dataDir, storeLog, storeError);
    if (!store) {
        printError(err, storeError);
        return kExitFiles;
    }
    backend->useStore(*store);
    // A level's start writes its progress in one batch: its events are told once that is on disk.
    // The trace reads the clock of the world the session makes next.
    engine::SqliteStore& progress = *store;
    if (options.headless) progress.holdWrites();
    engine::World* worldClock = nullptr;
    TraceOutput traceOutput(
        out, [&worldClock] { return worldClock->time().realTime(); },
        [&progress] { return progress.batchOpen() || progress.writesHeld(); });
    RunEvents events(options.untilLevel, options.trace ? &traceOutput : nullptr);

    // A recording: --record, and by default every window run's (kept to the last run).
    std::optional<std::string> recordFile = options.recordFile;
    if (!recordFile && !options.headless) recordFile = (dataDir / "last-run.replay").string();
    // A recorded run needs a seed to be played again; the window's without --seed draws one.
    std::optional<std::uint64_t> seed = options.seed;
    if (recordFile && !seed) seed = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();

    // With a board server the leaderboard is kept there (the board of the game's settings shown
    // first), else on this machine. It outlives the session, which detaches it.
    std::unique_ptr<engine::OnlineSocial> onlineBoard;
    if (const std::optional<std::string> url = LeaderboardUrl(options))
        onlineBoard = std::make_unique<engine::OnlineSocial>(
            store.get(), std::make_unique<engine::HttpBoardTransport>(*url, engine::OnlineSocial::kRequestSeconds),
            LEADERBOARDIDS::DEFAULT_ID);

    // No advert network is built in: the local stand-in shows its cards, unless --no-ads. Without
    // --seed (and not recorded) the dark-square shuffle is seeded from the clock at every set-up.
    Session session({store.get(), !options.noAds, seed, logSink, &events, onlineBoard.get()});
    engine::World& world = session.world();
    worldClock = &world;
    std::unique_ptr<ReplayRecorder> recorder;
    if (recordFile) {
        const ReplayStart start{*seed, options.level.value_or(Util::GetLastLevelPlayed()), options.screenWidth,
                                options.screenHeight, !options.noAds};
        std::string error;
        recorder = ReplayRecorder::create(*recordFile, start, error);
        // The window's own recording is a help for a bug report, never a reason not to play.
        if (!recorder && options.recordFile) {
            printError(err, error);
            return kExitFiles;
        }
        if (!recorder) std::fprintf(err, "rimwhirl: warning: %s\n", error.c_str());
        if (recorder) {
            backend = RecordFrames(std::move(backend), *recorder);
            recorder->listen(world);
        }
    }
    LinkOpener links(!options.headless, world.log(), session.context());
    world.input().setScreenSize(options.screenWidth, options.screenHeight);
    std::optional<Autoplay> autoplay;
    if (options.autoplay) autoplay.emplace(world);
    if (script || autoplay) world.input().setMobilePlatform(true);
    session.beforeFrame = [&](double frameEnd) {
        if (script) script->beforeFrame(world, frameEnd);
        if (autoplay) autoplay->beforeFrame(frameEnd);
        if (recorder) recorder->frameInput(world);
    };
    auto lastCommit = std::chrono::steady_clock::now();
    session.afterFrame = [&] {
        if (recorder) recorder->listen(world);
        if (const auto now = std::chrono::steady_clock::now();
            progress.writesHeld() &&
            std::chrono::duration<double>(now - lastCommit).count() >= kHeadlessCommitSeconds) {
            progress.commitHeld();
            lastCommit = now;
        }
        traceOutput.release();
        store->pump(world.time().realTime());
    };

    // The game screen starts the last level played 0.1 s after it opens; storing --level as the
    // last level played is exactly what starting it would do, and lets the screen start it.
    if (options.level) Util::SetLastLevelPlayed(*options.level);

    SignalHandlers signals;
    session.start();

    int status = kExitOk;
    for (;;) {
        if (events.reached()) break;
        if (options.frames && world.time().frameCount() >= *options.frames) break;
        if (options.maxSeconds && world.time().realTime() >= *options.maxSeconds - engine::kTimeEpsilon) break;
        if (stopSignal) {
            status = 128 + stopSignal;
            break;
        }
        if (traceOutput.writeError() != 0) break;
        if (!session.frame(*backend)) break;
    }
    session.quit();
    progress.commitHeld();
    traceOutput.release();
    // With the trace's reader gone the run has done what was asked of it; any other failure to
    // write it (a full disk) is an error.
    if (const int e = traceOutput.writeError(); e != 0 && e != EPIPE && status == kExitOk) {
        printError(err, std::string("--trace: cannot write to the standard output: ") + std::strerror(e));
        status = kExitFiles;
    }
    backendStatus = backend->finish(world);
    if (status == kExitOk) status = backendStatus;
    if (std::string error; recorder && !recorder->finish(error)) {
        printError(err, error);
        if (status == kExitOk && options.recordFile) status = kExitFiles;
    }
    // A last try; progress the game kept in memory only is lost when the process ends.
    if (!store->flush()) {
        printError(err, "progress not saved to " + store->file().string() + ": " + store->unsavedReason());
        if (status == kExitOk) status = kExitFiles;
    }
    if (status == kExitOk && options.untilLevel && !events.reached()) status = kExitUntilLevelMissed;
    return status;
}

}  // namespace app
