/*
 * Writes a run to a text file and plays such a file again as a Backend. While recording, a wrapper
 * around the real backend notes each frame's duration, and the recorder gathers input writes and
 * focus changes as text between listen() and frameInput(), which joins both into one line per
 * frame. Loading checks the whole file first, then a second backend applies the same writes in the
 * same order. One table of codes serves both directions, so writer and reader stay in step.
 */
#include "app/Replay.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/World.h"

namespace app {
namespace {

using Kind = engine::InputWrite::Kind;

// The code of each write in a frame's line, and how many numbers follow it: a finger or value,
// then a position, as each kind has them.
struct Code {
    // The three flags say which numbers follow the code, in the order value, height, position. A
    // TouchBegan with value 0 at (540, 960) is therefore "tb 0 540 960".
    Kind kind;
    const char* name;
    bool value, height, position;
};
// Names must differ from each other and from "f", which marks a focus change and is tested first
// when loading.
constexpr Code kCodes[] = {
    {Kind::Mobile, "m", true, false, false},     {Kind::Screen, "s", true, true, false},
    {Kind::Pointer, "p", false, false, true},    {Kind::MouseDown, "md", false, false, true},
    {Kind::MouseUp, "mu", false, false, true},   {Kind::MouseCancel, "mc", false, false, false},
    {Kind::TouchBegan, "tb", true, false, true}, {Kind::TouchMoved, "tm", true, false, true},
    {Kind::TouchEnded, "te", true, false, true}, {Kind::TouchCanceled, "tc", true, false, false},
    {Kind::KeyDown, "kd", false, false, false},  {Kind::KeyUp, "ku", false, false, false},
    {Kind::Back, "b", false, false, false},      {Kind::Reset, "r", false, false, false},
    {Kind::FocusStep, "fs", true, false, false}, {Kind::FocusClick, "fc", false, false, false},
};
// Compared with the entire first line, so a file that starts in any other way is refused.
constexpr const char* kMagic = "rimwhirl-replay 1";

const Code& codeOf(Kind kind) {
    for (const Code& c : kCodes)
        if (c.kind == kind) return c;
    // A kind without a row would be recorded as the first one, "m", so a new kind needs its own
    // row.
    return kCodes[0];
}

// Writes a leading space, then the number. 17 significant digits bring a double back exactly and 9
// do so for a float; with 10, any 32-bit int prints whole and without an exponent.
void appendNumber(std::string& out, double v, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, " %.*g", digits, v);
    out += text;
}

// The number must fill the whole word: "5x" parses as 5 but stops early and is refused.
template <class T>
bool parse(std::string_view text, T& out) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Owns the wrapped backend but only refers to the recorder, which has to outlive it.
class RecordingBackend final : public Backend {
public:
    RecordingBackend(std::unique_ptr<Backend> inner, ReplayRecorder& recorder)
        : inner_(std::move(inner)), recorder_(recorder) {}
    std::optional<double> beginFrame(engine::World& world) override {
        const std::optional<double> seconds = inner_->beginFrame(world);
        // Must be set before frameInput() writes the frame's line, which starts with this
        // duration.
        if (seconds) recorder_.frameSeconds = *seconds;
        return seconds;
    }
    void endFrame(engine::World& world) override { inner_->endFrame(world); }
    int finish(engine::World& world) override { return inner_->finish(world); }

private:
    std::unique_ptr<Backend> inner_;
    ReplayRecorder& recorder_;
};

class ReplayBackend final : public Backend {
public:
    explicit ReplayBackend(Replay replay) : replay_(std::move(replay)) {}
    std::optional<double> beginFrame(engine::World& world) override {
        // Running out of frames returns nullopt, as does a recording with a header and no frames
        // on the first call.
        if (next_ >= replay_.frames.size()) return std::nullopt;
        const ReplayFrame& frame = replay_.frames[next_++];
        // The events are applied before the duration is returned, with focus changes and input
        // writes in their recorded order.
        for (const ReplayEvent& e : frame.events) {
            if (e.focus)
                world.pause(e.paused);
            else
                world.input().apply(e.write);
        }
        return frame.seconds;
    }
    void endFrame(engine::World&) override {}

private:
    Replay replay_;
    std::size_t next_ = 0;
};

}  // namespace

// readFailed is set only when the file cannot be opened; a malformed line returns nullopt with
// readFailed false, so the caller can tell the two apart.
std::optional<Replay> LoadReplay(const std::string& path, std::string& error, bool& readFailed) {
    readFailed = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        readFailed = true;
        error = "--replay: cannot read " + path;
        return std::nullopt;
    }
    Replay replay;
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& what) {
        error = "--replay: " + path + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    // Reads one "key values" line and refuses extra words, so "level 3 4" fails. The number goes
    // up before the read, so a missing line is reported at the place where it was expected.
    const auto header = [&](const char* key, auto&... values) {
        ++number;
        if (!std::getline(in, line)) return false;
        std::istringstream words(line);
        std::string k;
        return static_cast<bool>(words >> k) && k == key && static_cast<bool>((words >> ... >> values)) &&
               !(words >> k);
    };
    ++number;
    if (!std::getline(in, line) || line != kMagic)
        return fail("not a recording of rimwhirl (" + std::string(kMagic) + ")");
    ReplayStart& s = replay.start;
    int ads = 0;
    if (!header("seed", s.seed)) return fail("expected seed N");
    if (!header("level", s.level) || s.level < 1) return fail("expected level N");
    if (!header("screen", s.screenWidth, s.screenHeight) || s.screenWidth < 1 || s.screenHeight < 1)
        return fail("expected screen WIDTH HEIGHT");
    if (!header("ads", ads) || (ads != 0 && ads != 1)) return fail("expected ads 0 or 1");
    s.ads = ads == 1;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string word;
        ReplayFrame frame;
        // Written as !(seconds >= 0) so that nan is refused along with negatives; a duration of 0
        // is allowed. A blank line fails here too.
        if (!(words >> word) || !parse(word, frame.seconds) || !(frame.seconds >= 0) || frame.seconds > 1e6)
            return fail("expected the frame's duration in seconds");
        // Overwrites word, which is why the code found below is kept as a pointer into kCodes.
        const auto next = [&](auto& v) { return static_cast<bool>(words >> word) && parse(word, v); };
        while (words >> word) {
            ReplayEvent e;
            if (word == "f") {
                int focused = 0;
                if (!next(focused) || (focused != 0 && focused != 1)) return fail("expected f 0 or f 1");
                e.focus = true;
                e.paused = focused == 0;
                frame.events.push_back(e);
                continue;
            }
            const Code* code = nullptr;
            for (const Code& c : kCodes)
                if (word == c.name) code = &c;
            if (!code) return fail("unknown input write \"" + word + "\"");
            e.write.kind = code->kind;
            if ((code->value && !next(e.write.value)) || (code->height && !next(e.write.height)) ||
                (code->position && !(next(e.write.position.x) && next(e.write.position.y))))
                return fail("input write \"" + std::string(code->name) + "\" is missing its numbers");
            frame.events.push_back(e);
        }
        replay.frames.push_back(std::move(frame));
    }
    return replay;
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::create(const std::string& path, const ReplayStart& start,
                                                       std::string& error) {
    // Opening with "wb" empties an existing file. The header lines that follow must keep the order
    // in which LoadReplay reads them.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "--record: cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::fprintf(file, "%s\nseed %llu\nlevel %d\nscreen %d %d\nads %d\n", kMagic,
                 static_cast<unsigned long long>(start.seed), start.level, start.screenWidth, start.screenHeight,
                 start.ads ? 1 : 0);
    return std::unique_ptr<ReplayRecorder>(new ReplayRecorder(file, path));
}

ReplayRecorder::~ReplayRecorder() {
    // Covers a recorder destroyed without finish(), which sets file_ to null after closing.
    if (file_) std::fclose(file_);
}

// Both hooks refer to this recorder, so it must stay alive until frameInput() takes them off
// again.
void ReplayRecorder::listen(engine::World& world) {
    world.input().recordWrites(this);
    world.onPause = [this](bool paused) { line_ += paused ? " f 0" : " f 1"; };
}

void ReplayRecorder::frameInput(engine::World& world) {
    // The hooks come off even when the file is already closed; later writes belong to no line
    // until listen() is called again.
    world.input().recordWrites(nullptr);
    world.onPause = nullptr;
    if (!file_) return;
    std::string line;
    appendNumber(line, frameSeconds, 17);
    // Drops appendNumber's leading space: 0.5 seconds with one touch and a loss of focus becomes
    // "0.5 tb 0 10 20 f 0".
    line.erase(0, 1);
    line += line_;
    line += '\n';
    line_.clear();
    std::fwrite(line.data(), 1, line.size(), file_);
}

bool ReplayRecorder::finish(std::string& error) {
    if (!file_) return true;
    // The error flag also remembers failed writes of earlier frames and has to be read before
    // fclose ends the stream. Closing flushes what is still buffered, so its result counts as
    // well.
    const bool ok = !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (ok && closed) return true;
    error = "--record: cannot write " + path_;
    return false;
}

void ReplayRecorder::written(const engine::InputWrite& write) {
    const Code& code = codeOf(write.kind);
    line_ += ' ';
    line_ += code.name;
    if (code.value) appendNumber(line_, write.value, 10);
    if (code.height) appendNumber(line_, write.height, 10);
    if (code.position) {
        appendNumber(line_, write.position.x, 9);
        appendNumber(line_, write.position.y, 9);
    }
}

std::unique_ptr<Backend> RecordFrames(std::unique_ptr<Backend> inner, ReplayRecorder& recorder) {
    return std::make_unique<RecordingBackend>(std::move(inner), recorder);
}

std::unique_ptr<Backend> ReplayFrames(Replay replay) { return std::make_unique<ReplayBackend>(std::move(replay)); }

}  // namespace app
