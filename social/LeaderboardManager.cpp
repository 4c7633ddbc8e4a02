#include "social/LeaderboardManager.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/platform/Social.h"
#include "game/Util.h"

namespace {

engine::Social* boundSocial = nullptr;
engine::Log* boundLog = nullptr;

// The answers only ever write log lines, to the log bound when they arrive.
void logLine(const std::string& line) {
    if (boundLog) boundLog->info(line);
}

}  // namespace

void LeaderboardManager::Bind(engine::Social* social, engine::Log* log) {
    boundSocial = social;
    boundLog = log;
}

std::string LeaderboardManager::LEADERBOARDID() { return Util::Store().getString(KEY, ""); }

void LeaderboardManager::LEADERBOARDID(const std::string& value) {
    logLine("setting leaderboard id = " + value);
    Util::Store().setString(KEY, value);
    Util::Store().save();
}

bool LeaderboardManager::IsInitialized() { return boundSocial && boundSocial->isAuthenticated(); }

void LeaderboardManager::AuthAndroid() {
    if (!boundSocial) return;
    boundSocial->authenticate([](bool success) { logLine(std::string("AuthAndroid success = ") + (success ? "True" : "False")); });
}

void LeaderboardManager::ReportScore(int score) {
    // Signed out: the score is dropped, not queued; each such report asks for sign-in again.
    if (!IsInitialized()) {
        AuthAndroid();
        return;
    }
    boundSocial->reportScore(static_cast<std::int64_t>(score), LEADERBOARDID(),
                             [](bool success) { logLine(success ? "Update Score Success" : "Update Score Fail"); });
}

void LeaderboardManager::ShowLeaderboardUI() {
    if (boundSocial) boundSocial->showLeaderboard();
}
