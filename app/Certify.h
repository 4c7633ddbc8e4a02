#pragma once
// --certify FROM TO: every level from FROM to TO played by the built-in player until it is won, at
// most kMaxAttempts attempts each, to show that each of them can be won. Each level is a session of
// its own, on the simulated clock, seeded by the level's number, from a fresh progress store that
// lives in memory (no file is written) and without adverts; the levels are shared out among
// threads, one per core.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

struct LevelCertificate {
    int level = 0;
    bool won = false;
    int attempts = 0;  // up to and including the one won
    /// The narrowest timing window of the touches of the attempt won (milliseconds of press
    /// times that would still have slashed the next light square and missed every dark one);
    /// none when the level was not won or that attempt needed no touch before its slashes.
    std::optional<double> windowMs;
};

inline constexpr int kMaxAttempts = 20;
/// Simulated seconds an attempt may last before the level counts as not won.
inline constexpr double kMaxAttemptSeconds = 180;

/// Plays one level to a win or kMaxAttempts failures; needs no run context (it makes its own).
LevelCertificate CertifyLevel(int level);

/// Every level of `levels`, in their order, over `threads` threads (0: one per core).
std::vector<LevelCertificate> CertifyLevels(std::span<const int> levels, unsigned threads = 0);

/// The certificates as {"levels": [{"level", "won", "attempts", "window_ms"}, ...], "won", "of"}.
std::string CertificatesJson(const std::vector<LevelCertificate>& levels);

/// The --certify run: a line per level and a summary on out, the JSON to jsonFile when given;
/// 0 when every level was won, 4 when some was not, 1 when the file cannot be written.
int RunCertify(int from, int to, const std::optional<std::string>& jsonFile, std::FILE* out, std::FILE* err);

}  // namespace app
