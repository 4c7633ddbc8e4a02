#pragma once
// The leaderboard server's API as requests and answers, the same whichever way they travel
// (engine/platform/BoardTransport.h):
//   POST /v1/players                  -> 201 {"player", "token", "name"}
//   PUT  /v1/players/me {"name"}      -> 200 {"name"}
//   POST /v1/boards/BOARD/scores {"score"} -> 200
//   GET  /v1/boards/BOARD?limit=N     -> 200 {"total", "entries": [{"rank", "name", "best"}], "me"}
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/BoardTransport.h"

namespace engine {

struct BoardPlayer {
    std::string id, token, name;
};

struct BoardStanding {
    std::int64_t rank = 0;
    std::string name;
    std::int64_t best = 0;
};

struct BoardPage {
    std::int64_t total = 0;
    std::vector<BoardStanding> entries;
    std::optional<BoardStanding> me;  // with a valid token, once the player has a score there
};

namespace board_api {

/// What came of a request that needs a token.
enum class Outcome { Ok, Unauthorized, Refused, Unreachable };

BoardRequest signIn();
BoardRequest report(const std::string& token, const std::string& board, std::int64_t score);
/// The player's own standing comes too when a token is given.
BoardRequest fetch(const std::string& token, const std::string& board, int limit);
BoardRequest rename(const std::string& token, const std::string& name);

Outcome outcome(const BoardResponse& response);
std::optional<BoardPlayer> player(const BoardResponse& response);
std::optional<BoardPage> page(const BoardResponse& response);
/// The name as the server keeps it (trimmed), when it took it.
std::optional<std::string> name(const BoardResponse& response);

}  // namespace board_api
}  // namespace engine
