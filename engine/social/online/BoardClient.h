#pragma once
// The leaderboard server's API, one blocking request at a time (the online social interface calls
// it from its own thread, never from a frame). Every call waits at most the timeout given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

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

class BoardClient {
public:
    /// What came of a request that needs a token.
    enum class Outcome { Ok, Unauthorized, Refused, Unreachable };

    /// url: "http://host:port" (a path after it is ignored).
    BoardClient(const std::string& url, double timeoutSeconds);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    /// The next requests wait at most this long for a connection, and as long again for an answer.
    void setTimeout(double seconds);

    /// Cuts off the request on its way, from any thread; it comes back unanswered.
    void stop();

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
