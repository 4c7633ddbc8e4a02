#pragma once
// How the leaderboard server's requests travel: over HTTP from a thread of their own on desktop
// (engine/social/online/HttpBoardTransport.h), through the page's fetch in a browser
// (engine/backend/web/FetchTransport.h). The online social interface builds the requests and reads
// the answers the same way on both.
#include <functional>
#include <string>

namespace engine {

struct BoardRequest {
    std::string method;  // "GET", "POST" or "PUT"
    std::string path;    // from the server's root: "/v1/players"
    std::string token;   // sent as "Authorization: Bearer TOKEN" when not empty; never logged
    std::string body;    // JSON, or empty
};

struct BoardResponse {
    int status = 0;  // 0: no answer (unreachable, too slow, cut off)
    std::string body;
};

class BoardTransport {
public:
    using Answered = std::function<void(const BoardResponse&)>;
    virtual ~BoardTransport() = default;

    /// Sends the request on its way and returns at once; `answered` runs on the main thread from a
    /// later pump(), never within this call. Answers may come in another order than the requests.
    virtual void send(BoardRequest request, Answered answered) = 0;
    /// Runs the answers that have arrived since the last call, in the order they came.
    virtual void pump() = 0;
    /// At the end: runs the answers of what was sent that come within `seconds`; what is still on
    /// its way then is given up.
    virtual void finish(double seconds) = 0;
    /// Waits until every request sent so far has been answered (the answers still wait for
    /// pump()). For tests and tools, where waiting is possible; a frame never calls it.
    virtual void waitIdle() {}
};

}  // namespace engine
