#include "social/LeaderboardManager.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/Social.h"
#include "game/Util.h"
#include "services/RunContext.h"

namespace {

engine::Social* social() { return RunContext::Current().social; }

// The answers only ever write log lines, to the run's log when they arrive.
void logLine(const std::string& line) {
    if (engine::Log* log = RunContext::Current().log) log->info(line);
}

}  // namespace

std::string LeaderboardManager::LEADERBOARDID() { return Util::Store().getString(KEY, ""); }

void LeaderboardManager::LEADERBOARDID(const std::string& value) {
    logLine("setting leaderboard id = " + value);
    Util::Store().setString(KEY, value);
    Util::Store().save();
}

bool LeaderboardManager::IsInitialized() { return social() && social()->isAuthenticated(); }

void LeaderboardManager::AuthAndroid() {
    if (!social()) return;
    social()->authenticate(
        [](bool success) { logLine(std::string("AuthAndroid success = ") + (success ? "True" : "False")); });
}

void LeaderboardManager::ReportScore(int score) {
    // Signed out: the score is dropped, not queued; each such report asks for sign-in again.
    if (!IsInitialized()) {
        AuthAndroid();
        return;
    }
    social()->reportScore(static_cast<std::int64_t>(score), LEADERBOARDID(),
                          [](bool success) { logLine(success ? "Update Score Success" : "Update Score Fail"); });
}

void LeaderboardManager::ShowLeaderboardUI() {
    if (social()) social()->showLeaderboard();
}
