#pragma once
// Recordings of a run (--record FILE, and the window's last-run.replay) and their replays
// (--replay FILE). A recording is a small text file:
//
//     rimwhirl-replay 1
//     seed 1234
//     level 5
//     screen 1080 1920
//     ads 1
//     0.016666666666666666 m 1 tb 9 540 960
//     0.016666666666666666
//     ...
//
// a header with what the run starts from, then a line per frame: its real duration in seconds,
// then every write into the input in the order made before that frame ran (Input.h's writes:
// m mobile, s screen size, p pointer, md/mu/mc mouse down, up, cancel, tb/tm/te/tc touch began,
// moved, ended, cancelled with its finger, kd/ku the play key, b back, r reset) and the focus
// (f 0 lost: the game paused; f 1 back). Numbers are written so that they read back exactly.
// A replay runs those frames headless, feeding the same writes, so the game goes the same way:
// the same trace and, from the same starting store, the same progress.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/input/Input.h"

namespace engine {
class World;
}

namespace app {

struct ReplayStart {
    std::uint64_t seed = 0;
    int level = 1;
    int screenWidth = 1080, screenHeight = 1920;
    bool ads = true;
};

/// One thing done to the game before a frame: an input write, or the focus lost or back.
struct ReplayEvent {
    bool focus = false;  // a pause (paused true) or resume instead of the write
    bool paused = false;
    engine::InputWrite write;
};

struct ReplayFrame {
    double seconds = 0;
    std::vector<ReplayEvent> events;
};

struct Replay {
    ReplayStart start;
    std::vector<ReplayFrame> frames;
};

/// Reads a recording; nothing with one line in `error` (readFailed: the file could not be read,
/// else it is malformed).
std::optional<Replay> LoadReplay(const std::string& path, std::string& error, bool& readFailed);

/// Writes a run's frames as they are played: listen() after each frame (and before the first)
/// takes the writes into the input and the pauses; frameInput() before the world runs the frame
/// writes its line and stops listening.
class ReplayRecorder final : public engine::InputWriteSink {
public:
    /// Creates (or empties) the file and writes the header; null with one line in `error`.
    static std::unique_ptr<ReplayRecorder> create(const std::string& path, const ReplayStart& start,
                                                  std::string& error);
    ~ReplayRecorder() override;

    void listen(engine::World& world);
    /// The coming frame, frameSeconds long: its line with what was written since listen().
    void frameInput(engine::World& world);
    /// Closes the file; false with one line in `error` when something could not be written.
    bool finish(std::string& error);

    void written(const engine::InputWrite& write) override;

    /// The duration the host gave the coming frame (RecordFrames sets it).
    double frameSeconds = 0;

private:
    ReplayRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    std::FILE* file_;
    std::string path_;
    std::string line_;  // the coming frame's events
};

/// Around a backend: its frames' durations go into the recording.
std::unique_ptr<Backend> RecordFrames(std::unique_ptr<Backend> inner, ReplayRecorder& recorder);

/// The recorded frames, headless: each frame's writes are made and its duration returned.
std::unique_ptr<Backend> ReplayFrames(Replay replay);

}  // namespace app
