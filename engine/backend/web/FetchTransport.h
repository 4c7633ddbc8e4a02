#pragma once
// The board's requests in a browser: the page's fetch on its own origin (engine/backend/web/board.js).
// Each request returns at once; its answer arrives between frames and waits for pump().
#include <map>
#include <utility>
#include <vector>

#include "engine/platform/BoardTransport.h"

namespace engine {

/// Whether the page's own origin serves a leaderboard (rimwhirl-server --site), as the page found
/// out before main(): Here, Absent (a plain static server), or Unknown (no answer: offline).
enum class PageBoard { Here, Absent, Unknown };
PageBoard pageBoard();

class FetchTransport final : public BoardTransport {
public:
    explicit FetchTransport(double timeoutSeconds);
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void send(BoardRequest request, Answered answered) override;
    void pump() override;
    /// A page never ends its run: reports on their way when it closes go on with the browser's
    /// keepalive, nothing waits here.
    void finish(double) override {}

    /// From the page: the answer of request `id`.
    void arrived(int id, BoardResponse response);

private:
    double timeoutSeconds_;
    int next_ = 1;
    std::map<int, Answered> waiting_;
    std::vector<std::pair<BoardResponse, Answered>> arrived_;
};

}  // namespace engine
