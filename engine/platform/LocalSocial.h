#pragma once
// A social interface that lives on this machine: sign-in succeeds on the frame after it is asked
// for, and reported scores are kept as the best score per board.
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Social.h"

namespace engine {

class LocalSocial : public Social {
public:
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override;
    void showLeaderboard() override { ++leaderboardShown_; }
    void pump() override;

    std::int64_t bestScore(const std::string& board) const;
    int authenticationRequests() const { return authRequests_; }
    int leaderboardShown() const { return leaderboardShown_; }

private:
    bool authenticated_ = false;
    int authRequests_ = 0;
    int leaderboardShown_ = 0;
    std::vector<std::function<void()>> pending_;
    std::map<std::string, std::int64_t> best_;
};

}  // namespace engine
