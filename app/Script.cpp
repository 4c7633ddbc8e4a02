/*
 * Turns lines of timed presses, releases, hides and shows into a list ordered by time, then plays
 * that list into the world's input as frames come. Loading reads a bounded amount of the file and
 * hands the text to the parser, which yields either the whole list or one error naming the line.
 * The player keeps its place in the list, the fingers it holds down and whether the game is
 * hidden, so each entry is taken once, before the first frame whose time reaches it.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace app {
namespace {

constexpr double kMaxTime = 1e9;        // seconds
constexpr double kMaxCoordinate = 1e6;  // pixels, either side of the origin
// A script is a few lines written by hand or by a tool; reading stops past this many bytes, so a
// device or a runaway file is refused before it fills the memory.
constexpr std::size_t kMaxScriptBytes = 4 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // some editors start UTF-8 files with it

// The words are views into the line, so the text must outlive them. Runs of spaces and tabs
// separate words without making empty ones.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line, which adds no word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be a number: "1.5s" stops at the s and is refused. from_chars also accepts
// "inf" and "nan", which the isfinite test turns away before the range checks.
std::optional<double> number(std::string_view w) {
    double v = 0;
    const char* last = w.data() + w.size();
    const auto [ptr, ec] = std::from_chars(w.data(), last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// One line without its comment; sets error (without the FILE:LINE prefix) when malformed.
std::optional<ScriptTouch> parseLine(std::string_view line, std::string& error) {
    const auto w = words(line);
    // A blank line returns nothing with error still empty; that is how ParseScript tells it from a
    // malformed one.
    if (w.empty()) return std::nullopt;
    ScriptTouch touch;
    if (w.size() != 2 && w.size() != 4) {
        error = "expected <seconds> press|release [x y] or <seconds> hide|show, got " + std::to_string(w.size()) +
                " words";
        return std::nullopt;
    }
    const auto time = number(w[0]);
    if (!time) {
        error = "not a number of seconds: \"" + std::string(w[0]) + "\"";
        return std::nullopt;
    }
    if (*time < 0 || *time > kMaxTime) {
        error = "time out of range (0 to 1e9 seconds): \"" + std::string(w[0]) + "\"";
        return std::nullopt;
    }
    touch.time = *time;
    if (w[1] == "press") touch.kind = ScriptTouch::Kind::Press;
    else if (w[1] == "release") touch.kind = ScriptTouch::Kind::Release;
    else if (w[1] == "hide") touch.kind = ScriptTouch::Kind::Hide;
    else if (w[1] == "show") touch.kind = ScriptTouch::Kind::Show;
    else {
        error = "expected press, release, hide or show, got \"" + std::string(w[1]) + "\"";
        return std::nullopt;
    }
    const bool touches = touch.kind == ScriptTouch::Kind::Press || touch.kind == ScriptTouch::Kind::Release;
    if (w.size() == 4 && !touches) {
        error = std::string(w[1]) + " takes no position";
        return std::nullopt;
    }
    // Without a position the touch keeps none, and the player puts it at the screen's centre when
    // it is played.
    if (w.size() == 4) {
        const auto x = number(w[2]);
        const auto y = number(w[3]);
        if (!x || !y) {
            error = "not a position in pixels: \"" + std::string(w[2]) + " " + std::string(w[3]) + "\"";
            return std::nullopt;
        }
        if (std::fabs(*x) > kMaxCoordinate || std::fabs(*y) > kMaxCoordinate) {
            error = "position out of range (at most 1e6 pixels from the origin): \"" + std::string(w[2]) + " " +
                    std::string(w[3]) + "\"";
            return std::nullopt;
        }
        touch.position = engine::Vec2(static_cast<float>(*x), static_cast<float>(*y));
    }
    return touch;
}

}  // namespace

ScriptParse ParseScript(std::string_view text, const std::string& fileName) {
    ScriptParse result;
    int lineNumber = 0;
    std::size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // The test includes the end of the text, so "a\n" (size 2) gives "a", then an empty line at 2,
    // and stops at 3.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Left in place, the carriage return of a CRLF line would stick to its last word, and
        // "press" would not match.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string error;
        auto touch = parseLine(line, error);
        if (!error.empty()) {
            // One bad line voids the script: no touches are returned beside an error.
            result.touches.clear();
            result.error = fileName + ":" + std::to_string(lineNumber) + ": " + error;
            return result;
        }
        if (touch) {
            touch->line = lineNumber;
            result.touches.push_back(*touch);
        }
    }
    // Lines may come in any order of time. Those with equal times keep their order in the file, so
    // a press and its release at the same instant stay in that order.
    std::stable_sort(result.touches.begin(), result.touches.end(),
                     [](const ScriptTouch& a, const ScriptTouch& b) { return a.time < b.time; });
    return result;
}

ScriptParse LoadScript(const std::string& path, bool& readFailed) {
    readFailed = false;
    ScriptParse failed;
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // A directory opens as a file here and reads as nothing: it is not a script.
    const bool usable = in && !std::filesystem::is_directory(path, ec);
    std::string text;
    if (usable) {
        // One byte past the limit tells a file of exactly the limit from a longer one.
        text.resize(kMaxScriptBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer ends the read with the fail bit set, so only bad() counts as
    // a read error here.
    if (!usable || in.bad()) {
        readFailed = true;
        failed.error = path + ": cannot read the script file";
        return failed;
    }
    if (text.size() > kMaxScriptBytes) {
        failed.error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return failed;
    }
    return ParseScript(text, path);
}

// The touches must already be in time order, as ParseScript leaves them: beforeFrame stops at the
// first one not yet due.
ScriptPlayer::ScriptPlayer(std::vector<ScriptTouch> touches) : touches_(std::move(touches)) {}

void ScriptPlayer::beforeFrame(engine::World& world, double frameTime) {
    engine::Input& input = world.input();
    const engine::Vec2 centre(static_cast<float>(input.screenWidth()) / 2,
                              static_cast<float>(input.screenHeight()) / 2);
    // The tolerance keeps a touch from slipping a frame when the frame's time falls a rounding
    // error short of it.
    while (next_ < touches_.size() && touches_[next_].time <= frameTime + engine::kTimeEpsilon) {
        const ScriptTouch& t = touches_[next_++];
        const engine::Vec2 at = t.position.value_or(centre);
        if (t.kind == ScriptTouch::Kind::Hide || t.kind == ScriptTouch::Kind::Show) {
            const bool hide = t.kind == ScriptTouch::Kind::Hide;
            // Repeating the current state does nothing, so world.pause is called only on a change.
            if (hide == hidden_) continue;
            hidden_ = hide;
            // As a window or page does: what is held is let go, as its release would never come.
            if (hide) {
                for (int finger : down_) input.touchEnded(finger, centre);
                down_.clear();
            }
            world.pause(hide);
        } else if (t.kind == ScriptTouch::Kind::Press) {
            // A press beyond the input's limit of touches is dropped.
            if (static_cast<int>(down_.size()) >= engine::Input::kMaxTouches) continue;
            // The lowest free number is taken: with 0 and 1 down and 0 released, the next press is
            // finger 0 again.
            int finger = 0;
            while (std::find(down_.begin(), down_.end(), finger) != down_.end()) ++finger;
            down_.push_back(finger);
            input.touchBegan(finger, at);
        } else if (!down_.empty()) {
            // Fingers are kept in the order pressed, so a release lifts the one held longest. With
            // none held, as after a hide, it is ignored.
            input.touchEnded(down_.front(), at);
            down_.erase(down_.begin());
        }
    }
}

}  // namespace app
