#pragma once
// The platform's social interface for leaderboards. Completion callbacks arrive on the main
// thread, from pump(), which the app calls once per frame.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class World;

class Social {
public:
    virtual ~Social() = default;
    /// The world that shows the leaderboard view and receives the trace; nullptr detaches. It must
    /// stay alive while attached.
    virtual void attach(World* /*world*/) {}
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void reportScore(std::int64_t score, const std::string& board, std::function<void(bool success)> done) = 0;
    virtual void showLeaderboard() = 0;
    /// Delivers the answers that have arrived since the last call.
    virtual void pump() {}
};

}  // namespace engine
