#include "engine/platform/LocalSocial.h"

namespace engine {

void LocalSocial::authenticate(std::function<void(bool)> done) {
    ++authRequests_;
    pending_.push_back([this, done = std::move(done)] {
        authenticated_ = true;
        if (done) done(true);
    });
}

void LocalSocial::reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    auto it = best_.find(board);
    if (it == best_.end() || score > it->second) best_[board] = score;
    if (done) pending_.push_back([done = std::move(done)] { done(true); });
}

void LocalSocial::pump() {
    auto ready = std::move(pending_);
    pending_.clear();
    for (auto& f : ready) f();
}

std::int64_t LocalSocial::bestScore(const std::string& board) const {
    auto it = best_.find(board);
    return it == best_.end() ? 0 : it->second;
}

}  // namespace engine
