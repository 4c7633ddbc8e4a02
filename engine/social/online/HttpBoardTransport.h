#pragma once
// The board's requests over HTTP on desktop: one background thread sends them in the order asked,
// each waiting at most the timeout given; their answers wait for pump() on the main thread, so no
// frame ever waits on the network.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/BoardTransport.h"
#include "engine/social/online/BoardClient.h"

namespace engine {

class HttpBoardTransport final : public BoardTransport {
public:
    /// url: "http://host:port".
    HttpBoardTransport(const std::string& url, double timeoutSeconds);
    /// Gives up what is still queued at once (finish() first to send it).
    ~HttpBoardTransport() override;
    HttpBoardTransport(const HttpBoardTransport&) = delete;
    HttpBoardTransport& operator=(const HttpBoardTransport&) = delete;

    void send(BoardRequest request, Answered answered) override;
    void pump() override;
    /// What is still queued gets what is left of `seconds`, each request at most that; one still on
    /// its way when the time is up is cut off.
    void finish(double seconds) override;
    void waitIdle() override;

private:
    using Sent = std::pair<BoardRequest, Answered>;
    using Arrived = std::pair<BoardResponse, Answered>;
    void work();
    void stopWorker(std::chrono::steady_clock::time_point giveUpAt);

    BoardClient client_;  // the worker's alone
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Sent> queue_;
    std::vector<Arrived> arrived_;
    bool busy_ = false, workerDone_ = false;
    std::optional<std::chrono::steady_clock::time_point> giveUpAt_;
    std::thread worker_;
};

}  // namespace engine
