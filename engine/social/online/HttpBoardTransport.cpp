/*
 * Moves blocking requests off the caller's thread. send() queues a request with its callback, the
 * worker in work() takes them one by one and puts the answers in arrived_, and pump() runs the
 * callbacks on the thread that calls it. mutex_ guards the queues, the flags and the deadline;
 * wake_ rouses the worker, idle_ those waiting for it.
 */
#include "engine/social/online/HttpBoardTransport.h"

namespace engine {

HttpBoardTransport::HttpBoardTransport(const std::string& url, double timeoutSeconds) : client_(url, timeoutSeconds) {
    worker_ = std::thread([this] { work(); });
}

HttpBoardTransport::~HttpBoardTransport() { stopWorker(std::chrono::steady_clock::now()); }

void HttpBoardTransport::send(BoardRequest request, Answered answered) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(request), std::move(answered));
    }
    wake_.notify_one();
}

void HttpBoardTransport::pump() {
    // Swapping the answers out lets callbacks run without the lock, so one may call send() again.
    std::vector<Arrived> arrived;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(arrived_);
    }
    for (auto& [response, answered] : arrived)
        if (answered) answered(response);
}

void HttpBoardTransport::finish(double seconds) {
    stopWorker(std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6)));
    pump();
}

// A request still on its way when the time is up is cut off: its socket is shut from here.
void HttpBoardTransport::stopWorker(std::chrono::steady_clock::time_point giveUpAt) {
    if (!worker_.joinable()) return;
    std::unique_lock lock(mutex_);
    giveUpAt_ = giveUpAt;
    wake_.notify_all();
    const bool done = idle_.wait_until(lock, giveUpAt, [this] { return workerDone_; });
    // The worker needs the mutex to store its last answer and leave, so joining with it held would
    // never end.
    lock.unlock();
    if (!done) client_.stop();
    worker_.join();
}

// At the end, what is still queued gets what is left of the time, each request at most that.
void HttpBoardTransport::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return giveUpAt_ || !queue_.empty(); });
        if (queue_.empty()) break;
        if (giveUpAt_) {
            // If finish(1.5) has used 0.5 s so far, the next request gets a timeout of 1 s.
            const double left = std::chrono::duration<double>(*giveUpAt_ - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            client_.setTimeout(left);
        }
        Sent sent = std::move(queue_.front());
        queue_.pop_front();
        // While a request is out it is in neither queue; without busy_, waitIdle() would take the
        // empty queue for idle.
        busy_ = true;
        lock.unlock();
        BoardResponse response = client_.request(sent.first);
        lock.lock();
        busy_ = false;
        arrived_.emplace_back(std::move(response), std::move(sent.second));
        if (queue_.empty()) idle_.notify_all();
    }
    // Requests dropped here are never answered: their callbacks are destroyed without being
    // called.
    queue_.clear();
    workerDone_ = true;
    idle_.notify_all();
}

void HttpBoardTransport::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || workerDone_; });
}

}  // namespace engine
