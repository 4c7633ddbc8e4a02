#pragma once
// Running the built game from a test: a child process with its standard output and error caught in
// files, HOME pointed into the test's own directory and the data-dir variables cleared, so a run
// that forgets --data-dir cannot reach a real progress file.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace runtest {

/// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// The value of `key` in one --trace line (a flat JSON object of plain values), quotes taken off
/// a text; empty when the line has no such key.
std::string traceField(const std::string& line, const std::string& key);

struct Result {
    int status = -1;  // exit status, or -1 when a signal ended the run
    int signal = 0;
    std::string out, err;
};

struct Options {
    /// Runs in the child just before the game starts (setting variables, dropping rights); a
    /// false return ends the child with `refusedStatus` and the text left in its argument on stderr.
    std::function<bool(std::string& why)> inChild;
    int refusedStatus = 125;
    /// A run still going after this many seconds is ended by its own alarm (0: no alarm).
    unsigned alarmSeconds = 0;
};

/// Runs the game with `args`; stdout and stderr go through files in `dir`, HOME is `dir`/home.
Result runRimwhirl(const std::filesystem::path& dir, const std::vector<std::string>& args, const Options& options = {});

}  // namespace runtest
