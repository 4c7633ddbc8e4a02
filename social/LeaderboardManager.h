#pragma once
// The one leaderboard, reached class-wide: lazy sign-in, score reports (the score is a level
// number) and the platform's leaderboard view, through the run's social interface and log
// (RunContext); with none given no one is ever signed in and nothing is logged.
//
// A report made while signed out is dropped and starts one sign-in request of its own.
#include <string>

class LeaderboardManager {
public:
    LeaderboardManager() = delete;

    /// Store key of the identifier in use.
    static inline const std::string KEY = "__LEADERBOARDID";
    /// Set once the start-up routine has stored the identifier; nothing reads it.
    static inline bool LEADERBOARD_INIT_IS_INITIALIZED = false;

    /// The identifier stored under KEY; empty when absent.
    static std::string LEADERBOARDID();
    /// Logs "setting leaderboard id = <value>", stores it and saves the store.
    static void LEADERBOARDID(const std::string& value);

    /// The local user is signed in.
    static bool IsInitialized();
    /// Asks for sign-in; logs "AuthAndroid success = True|False" when the answer comes.
    static void AuthAndroid();
    /// Signed out: signs in and drops the score. Signed in: reports it (widened to 64 bits) to the
    /// stored board; logs "Update Score Success" or "Update Score Fail" when the answer comes.
    static void ReportScore(int score);
    /// Opens the platform's view without any sign-in test.
    static void ShowLeaderboardUI();
};
