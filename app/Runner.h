#pragma once
// One run of the game: the set-up (data directory, progress store, platform services, scenes)
// and the frame loop, fed by a backend that supplies input and frame durations.
//
// Frame loop, in this order, once per frame:
//   1. backend.beginFrame: device input into world.input(), and the frame's real duration;
//   2. the script's touches due by the end of this frame, then the built-in player;
//   3. world.frame(duration);
//   4. the trace lines kept back while a batch of progress writes was open, world.input().endFrame(),
//      social.pump(), backend.endFrame (draw and present);
//   5. the stop conditions: --until-level reached, --frames done, --max-seconds reached, a stop
//      signal (SIGINT, SIGTERM: status 128 + signal), the trace's output failing (its reader gone:
//      status 0; else status 1), or the backend reporting no next frame.
// When the loop stops, world.quit() runs the quit hooks, then backend.finish.
#include <cstdio>
#include <optional>

#include "app/Cli.h"

namespace engine {
class World;
}

namespace app {

/// Exit statuses of rimwhirl.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFiles = 1,             // a file or device could not be used
    kExitUsage = 2,             // bad arguments, a malformed script, a mode not built in
    kExitUntilLevelMissed = 3,  // --until-level given and the run ended before that level started
};

/// Where frames come from: a window with its devices, or the simulated clock.
class Backend {
public:
    virtual ~Backend() = default;
    /// Before a frame: fills world.input() from the devices and returns the frame's real
    /// duration in seconds, or nothing when the player asked to quit (the window was closed).
    virtual std::optional<double> beginFrame(engine::World& world) = 0;
    /// After the frame: draws it and presents it.
    virtual void endFrame(engine::World& world) = 0;
    /// After the loop: the backend's own exit status (a picture that could not be written).
    virtual int finish(engine::World&) { return kExitOk; }
};

/// No window and no audio device: every frame lasts exactly 1/60 s, run as fast as the CPU allows.
class HeadlessBackend final : public Backend {
public:
    std::optional<double> beginFrame(engine::World&) override { return 1.0 / 60; }
    void endFrame(engine::World&) override {}
};

/// Runs the game as the options ask (everything but --help, --version and --dump-level) and
/// returns the exit status. Game events go to out (with --trace); errors to err, one line each.
int RunGame(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace app
