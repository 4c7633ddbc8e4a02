/*
 * Carries board requests to the page's JavaScript and hands the answers back to their callers.
 * send() keeps the callback in waiting_ under a new id, the page replies through
 * rw_board_answered, and arrived() pairs the reply with that callback. No callback runs until
 * pump() is called.
 */
#include "engine/backend/web/FetchTransport.h"

#include <emscripten/emscripten.h>

#include <string>

extern "C" {
// engine/backend/web/board.js
int rw_board_here();
void rw_board_send(void* owner, int id, const char* method, const char* path, const char* token, const char* body,
                   int timeoutMs);
void rw_board_close(void* owner);
}

namespace engine {

PageBoard pageBoard() {
    const int here = rw_board_here();
    return here > 0 ? PageBoard::Here : here == 0 ? PageBoard::Absent : PageBoard::Unknown;
}

FetchTransport::FetchTransport(double timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

FetchTransport::~FetchTransport() { rw_board_close(this); }

void FetchTransport::send(BoardRequest request, Answered answered) {
    const int id = next_++;
    waiting_.emplace(id, std::move(answered));
    rw_board_send(this, id, request.method.c_str(), request.path.c_str(), request.token.c_str(), request.body.c_str(),
                  static_cast<int>(timeoutSeconds_ * 1000));
}

void FetchTransport::arrived(int id, BoardResponse response) {
    const auto it = waiting_.find(id);
    // An id that no longer waits, such as one answered twice, is dropped, so a callback runs at
    // most once.
    if (it == waiting_.end()) return;
    arrived_.emplace_back(std::move(response), std::move(it->second));
    waiting_.erase(it);
}

void FetchTransport::pump() {
    // The list is moved out first: an answer arriving while a callback runs waits for the next
    // pump and can't disturb this loop.
    auto arrived = std::move(arrived_);
    arrived_.clear();
    for (auto& [response, answered] : arrived)
        if (answered) answered(response);
}

}  // namespace engine

/// The page's answer to rw_board_send; body is valid for the call only.
extern "C" EMSCRIPTEN_KEEPALIVE void rw_board_answered(void* owner, int id, int status, const char* body, int length) {
    static_cast<engine::FetchTransport*>(owner)->arrived(id,
                                                         {status, std::string(body, static_cast<std::size_t>(length))});
}
