#pragma once
// Scripted touches (--script FILE), one per line:
//
//     <seconds> press|release [x y]      # a comment runs to the end of the line
//     <seconds> hide|show                # the app loses or gets back focus: the pause hooks
//
// seconds: real time since the start of the run, 0 or more; lines need not be in time order
// (they are sorted stably by time, so equal times keep their file order). x y: screen pixels,
// origin bottom-left, y up; without them the touch is at the centre of the screen. A UTF-8
// byte-order mark before the first line, as some editors write, is skipped.
//
// Fingers: a press puts down the lowest-numbered finger that is up (finger 0 first, so a second
// press while finger 0 is down uses finger 1); a release lifts the finger that has been down the
// longest. A release with no finger down does nothing. Each touch reaches the game in the first
// frame whose real time (the clock after that frame's step) is at or past its time; a press and
// a release of one finger in the same frame leave just the release, as on a real screen. A hide
// lets go of every finger down and runs the pause hooks (true); a show runs them with false; a
// hide while hidden or a show while shown does nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace app {

struct ScriptTouch {
    enum class Kind { Press, Release, Hide, Show };
    double time = 0;  // real seconds since start
    Kind kind = Kind::Press;
    std::optional<engine::Vec2> position;  // screen pixels; empty means the screen centre
    int line = 0;                          // 1-based line in the file
};

struct ScriptParse {
    std::vector<ScriptTouch> touches;  // sorted by time, stably
    /// Empty on success, else `FILE:LINE: what is wrong`.
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Parses a script's text; fileName only appears in the error.
ScriptParse ParseScript(std::string_view text, const std::string& fileName);

/// Reads and parses a script file of at most 4 MB (a UTF-8 byte-order mark at its start is
/// skipped). A file that cannot be read sets readFailed as well as error.
ScriptParse LoadScript(const std::string& path, bool& readFailed);

/// Feeds a parsed script into the input state, frame by frame.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptTouch> touches);
    /// Delivers every touch, hide and show due by frameTime (the real time the coming frame ends at).
    void beforeFrame(engine::World& world, double frameTime);
    bool finished() const { return next_ >= touches_.size(); }

private:
    std::vector<ScriptTouch> touches_;
    std::size_t next_ = 0;
    std::vector<int> down_;  // finger ids currently down, oldest first
    bool hidden_ = false;
};

}  // namespace app
