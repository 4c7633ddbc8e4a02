#pragma once
// The leaderboard server's API over HTTP, one blocking request at a time: the desktop's transport
// calls it from a thread of its own (HttpBoardTransport.h), tests and tools directly. Every call
// waits at most the timeout given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/social/online/BoardApi.h"

namespace httplib {
class Client;
}

namespace engine {

class BoardClient {
public:
    using Outcome = board_api::Outcome;

    /// url: "http://host:port" (a path after it is ignored).
    BoardClient(const std::string& url, double timeoutSeconds);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    /// The next requests wait at most this long for a connection, and as long again for an answer.
    void setTimeout(double seconds);

    /// Cuts off the request on its way, from any thread; it comes back unanswered.
    void stop();

    /// Any request of the API; status 0 when no answer came.
    BoardResponse request(const BoardRequest& request);

    /// POST /v1/players: a new anonymous player.
    std::optional<BoardPlayer> signIn();
    /// POST /v1/boards/BOARD/scores.
    Outcome report(const std::string& token, const std::string& board, std::int64_t score);
    /// GET /v1/boards/BOARD?limit=N, with the player's own standing when a token is given; what
    /// came of it in `outcome` when asked (a token the server does not know: Unauthorized).
    std::optional<BoardPage> fetch(const std::string& token, const std::string& board, int limit,
                                   Outcome* outcome = nullptr);
    /// PUT /v1/players/me; the name as the server keeps it (trimmed) when it took it.
    std::optional<std::string> rename(const std::string& token, const std::string& name);

private:
    std::unique_ptr<httplib::Client> http_;
};

}  // namespace engine
