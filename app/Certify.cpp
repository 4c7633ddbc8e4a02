/*
 * Plays levels with the built-in player in sessions run frame by frame on a simulated clock, and
 * reports for each whether it was won, in how many attempts and with how narrow a timing window.
 * Every level gets its own session, world and player, so worker threads can share out the list
 * while the results stay in the order asked for. A trace sink turns the game's events into the
 * counts that end each run. The results then go out as text lines, optional JSON and an exit code.
 */
#include "app/Certify.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "engine/backend/headless/SimulatedClock.h"
#include "engine/core/Json.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "game/Util.h"
#include "session/Session.h"

namespace app {
namespace {

/// Counts the attempts at the level and takes the player's narrowest window when one is won.
class Attempts final : public engine::TraceSink {
public:
    explicit Attempts(Autoplay& player) : player_(player) {}

    // The first win settles the result. An infinite window means none was measured, so windowMs
    // stays empty and is reported as null in the JSON.
    void event(std::string_view name, std::initializer_list<engine::TraceField>) override {
        if (name == "level_started" || name == "play_started") {
            // Windows count from the start of play: the touch that starts it is no timing.
            player_.restartWindows();
            if (name == "level_started") startedAt = now;
        } else if (name == "game_over") {
            ++failures;
        } else if (name == "level_won" && !won) {
            won = true;
            const double w = player_.narrowestWindowMs();
            if (std::isfinite(w)) windowMs = w;
        }
    }

    int failures = 0;
    bool won = false;
    std::optional<double> windowMs;
    // The run loop sets now before each frame, so startedAt is the time at which the frame that
    // raised level_started began.
    double now = 0, startedAt = 0;

private:
    Autoplay& player_;
};

}  // namespace

LevelCertificate CertifyLevel(int level) {
    // No store given: progress lives in the session's memory only.
    Session session({nullptr, false, static_cast<std::uint64_t>(level), {}, nullptr});
    engine::World& world = session.world();
    Autoplay player(world);
    player.measureWindows(true);
    Attempts attempts(player);
    world.setTraceSink(&attempts);
    world.input().setScreenSize(1080, 1920);
    world.input().setMobilePlatform(true);
    session.beforeFrame = [&](double frameEnd) { player.beforeFrame(frameEnd); };
    Util::SetLastLevelPlayed(level);
    session.start();
    engine::SimulatedClock clock;
    // Limits are checked between frames, the win first. The time limit runs from the latest
    // level_started, not from the start of the session.
    for (;;) {
        attempts.now = world.time().realTime();
        if (attempts.won || attempts.failures >= kMaxAttempts) break;
        if (attempts.now - attempts.startedAt > kMaxAttemptSeconds) break;
        session.frame(clock);
    }
    // The sink is a local that dies before the session does, so it is detached before quit can
    // raise further events.
    world.setTraceSink(nullptr);
    session.quit();
    // Two failures and then a win give 3 attempts; two failures and then a timeout give 2, as the
    // unfinished attempt is not counted.
    return {level, attempts.won, attempts.failures + (attempts.won ? 1 : 0), attempts.windowMs};
}

std::vector<LevelCertificate> CertifyLevels(std::span<const int> levels, unsigned threads) {
    std::vector<LevelCertificate> out(levels.size());
    // hardware_concurrency may return 0, hence the floor of 1.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(out.size(), 1)));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Each index is claimed once through the atomic counter, and out already has its full
        // size, so threads write separate elements without a lock.
        for (std::size_t i = next++; i < out.size(); i = next++) out[i] = CertifyLevel(levels[i]);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 3 levels on 8 cores start 2
    // threads.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must end before it returns.
    for (std::thread& t : pool) t.join();
    return out;
}

std::string CertificatesJson(const std::vector<LevelCertificate>& levels) {
    std::string json = "{\"levels\": [";
    int won = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelCertificate& c = levels[i];
        won += c.won ? 1 : 0;
        json += i ? ",\n  " : "\n  ";
        json += "{\"level\": ";
        engine::appendJsonNumber(json, c.level);
        json += c.won ? ", \"won\": true, \"attempts\": " : ", \"won\": false, \"attempts\": ";
        engine::appendJsonNumber(json, c.attempts);
        json += ", \"window_ms\": ";
        if (c.windowMs)
            engine::appendJsonNumber(json, *c.windowMs, 4);
        else
            json += "null";
        json += "}";
    }
    json += "],\n \"won\": ";
    engine::appendJsonNumber(json, won);
    json += ", \"of\": ";
    engine::appendJsonNumber(json, static_cast<double>(levels.size()));
    json += "}\n";
    return json;
}

// An empty range counts as success (0 of 0 won). A failed JSON write takes precedence over levels
// not won in the exit code.
int RunCertify(int from, int to, const std::optional<std::string>& jsonFile, std::FILE* out, std::FILE* err) {
    std::vector<int> numbers;
    for (int level = from; level <= to; ++level) numbers.push_back(level);
    const std::vector<LevelCertificate> levels = CertifyLevels(numbers);
    int won = 0;
    for (const LevelCertificate& c : levels) {
        won += c.won ? 1 : 0;
        if (c.windowMs)
            std::fprintf(out, "level %d: %s in %d attempt%s, narrowest window %.1f ms\n", c.level,
                         c.won ? "won" : "not won", c.attempts, c.attempts == 1 ? "" : "s", *c.windowMs);
        else
            std::fprintf(out, "level %d: %s in %d attempt%s\n", c.level, c.won ? "won" : "not won", c.attempts,
                         c.attempts == 1 ? "" : "s");
    }
    std::fprintf(out, "%d of %zu levels won\n", won, levels.size());
    if (jsonFile) {
        const std::string json = CertificatesJson(levels);
        std::FILE* f = std::fopen(jsonFile->c_str(), "wb");
        const bool ok = f && std::fwrite(json.data(), 1, json.size(), f) == json.size();
        // Buffered data may fail to reach the disk only at close, so a failed close also counts as
        // a failed write.
        if (f && std::fclose(f) != 0) f = nullptr;
        if (!ok || !f) {
            std::fprintf(err, "rimwhirl: --json: cannot write %s\n", jsonFile->c_str());
            return kExitFiles;
        }
    }
    return won == static_cast<int>(levels.size()) ? kExitOk : kExitNotAllWon;
}

}  // namespace app
