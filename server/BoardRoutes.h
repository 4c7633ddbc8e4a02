#pragma once
// The HTTP API of the board:
//   POST /v1/players                   → 201 {"player", "token", "name"}   an anonymous sign-in
//   PUT  /v1/players/me      {"name"}  → 200 {"player", "name"}
//   POST /v1/boards/B/scores {"score"} → 200 {"best", "rank"}
//   GET  /v1/boards/B?limit=N          → 200 {"board", "total", "entries", and "me" with a token}
//   GET  /healthz                      → 200 ok
// A player is named by "Authorization: Bearer TOKEN". Every refusal is {"error": TEXT} with its
// status, and stores nothing.
#include <httplib.h>

#include "server/Database.h"
#include "server/RateLimiter.h"
#include "server/ServerConfig.h"

namespace board {

/// Largest request body taken; a larger one is refused with 413 before it is read.
inline constexpr std::size_t maxBodyBytes = 1024;

class BoardRoutes {
public:
    BoardRoutes(Database& database, const ServerConfig& config);
    void install(httplib::Server& server);

private:
    void signIn(const httplib::Request& req, httplib::Response& res);
    void rename(const httplib::Request& req, httplib::Response& res);
    void reportScore(const httplib::Request& req, httplib::Response& res);
    void showBoard(const httplib::Request& req, httplib::Response& res);
    /// The player of the request's token; on none, the 401 is already in `res`.
    std::optional<Player> player(const httplib::Request& req, httplib::Response& res);

    Database& database_;
    RateLimiter reports_;
    RateLimiter signIns_;
};

}  // namespace board
