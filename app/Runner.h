#pragma once
// One run of the game from the command line: the options become a configuration (data directory,
// progress store, backend, script, built-in player, the leaderboard's server) around a Session
// (session/Session.h), whose frames the backend runs until a stop condition holds.
//
// Around each frame of the session:
//   - before it: the script's touches due by the end of this frame, then the built-in player;
//   - after it, before the backend draws: the trace lines kept back while a batch of progress
//     writes was open, the store's pending writes;
//   - then the stop conditions: --until-level reached, --frames done, --max-seconds reached, a
//     stop signal (SIGINT, SIGTERM: status 128 + signal), the trace's output failing (its reader
//     gone: status 0; else status 1), or the backend reporting no next frame.
// When the loop stops, world.quit() runs the quit hooks, then backend.finish, then the store's last
// write.
#include <cstdio>
#include <optional>

#include "app/Cli.h"
#include "engine/platform/Host.h"

namespace engine {
class KeyValueStore;
}

namespace app {

/// Exit statuses of rimwhirl.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFiles = 1,             // a file or device could not be used
    kExitUsage = 2,             // bad arguments, a malformed script, a mode not built in
    kExitUntilLevelMissed = 3,  // --until-level given and the run ended before that level started
    kExitNotAllWon = 4,         // --certify: some level was not won
};

/// Where frames come from (a window with its devices, the simulated clock), with what the run
/// makes of them.
class Backend : public engine::Host {
public:
    /// Once the progress store is open, before the first frame; it outlives finish. (The window
    /// keeps its place there.)
    virtual void useStore(engine::KeyValueStore&) {}
    /// After the loop: the backend's own exit status (a picture that could not be written).
    virtual int finish(engine::World&) { return kExitOk; }
};

/// Runs the game as the options ask (everything but --help, --version and --dump-level) and
/// returns the exit status. Game events go to out (with --trace); errors to err, one line each.
int RunGame(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace app
