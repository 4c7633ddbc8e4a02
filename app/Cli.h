#pragma once
// The command line: what the player (or a test, or a script) asked this run of rimwhirl to do.
// Parsing never prints and never exits: it hands back the options or one error line, and main
// decides what to do with them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct Options {
    bool help = false;
    bool version = false;

    std::optional<std::string> dataDir;
    std::optional<std::uint64_t> seed;
    bool headless = false;
    std::optional<double> maxSeconds;  // simulated seconds
    std::optional<int> level;          // start here instead of the stored last level
    int screenWidth = 1080;            // pixels, headless screen
    int screenHeight = 1920;
    std::optional<std::string> scriptFile;
    bool autoplay = false;
    std::optional<int> untilLevel;
    bool trace = false;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> describeFile;
    std::optional<double> screenshotAt;  // simulated seconds, of --screenshot and --describe
    std::optional<long long> frames;
    bool noAds = false;
    bool verbose = false;
    std::optional<std::string> leaderboardUrl;  // the board server; none: $RIMWHIRL_LEADERBOARD_URL, else local

    /// --certify FROM TO: the levels the built-in player proves winnable; --json FILE: their record.
    std::optional<int> certifyFrom, certifyTo;
    std::optional<std::string> jsonFile;
    /// --record FILE: every frame's duration and input, to play the run again with --replay FILE.
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;

    std::optional<int> dumpLevel;
    int failures = 0;  // failure counter assumed by --dump-level
};

struct ParseResult {
    Options options;
    /// Empty on success, else one line naming the option, e.g. `--level: not a whole number: "x"`.
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Parses the arguments after the program name. Both `--opt value` and `--opt=value` are
/// accepted; an option given twice keeps its last value.
ParseResult ParseCommandLine(std::span<const std::string_view> args);
ParseResult ParseCommandLine(int argc, const char* const* argv);

/// The text of --help, ending with a newline.
std::string HelpText();

}  // namespace app
