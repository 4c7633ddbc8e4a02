/*
 * Turns each typed call into one blocking HTTP exchange. A call has board_api build the
 * BoardRequest, passes it through request(), and has board_api read the BoardResponse, so paths
 * and JSON stay out of here and only the sending is done in this code. The one httplib client is
 * shared by the calls, with keep-alive on so that a connection can serve several requests.
 */
#include "engine/social/online/BoardClient.h"

#include <httplib.h>

#include <chrono>

namespace engine {
namespace {

// The scheme, host and port of url: httplib takes nothing after them.
std::string origin(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

}  // namespace

BoardClient::BoardClient(const std::string& url, double timeoutSeconds)
    : http_(std::make_unique<httplib::Client>(origin(url))) {
    http_->set_keep_alive(true);
    setTimeout(timeoutSeconds);
}

BoardClient::~BoardClient() = default;

void BoardClient::setTimeout(double seconds) {
    // Counting in microseconds keeps fractions of a second: 1.5 becomes 1500000.
    const auto wait = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    http_->set_connection_timeout(wait);
    http_->set_read_timeout(wait);
    http_->set_write_timeout(wait);
}

void BoardClient::stop() { http_->stop(); }

BoardResponse BoardClient::request(const BoardRequest& request) {
    httplib::Headers headers;
    if (!request.token.empty()) headers.emplace("Authorization", "Bearer " + request.token);
    const httplib::Result result = request.method == "GET" ? http_->Get(request.path, headers)
                                   : request.method == "PUT"
                                       ? http_->Put(request.path, headers, request.body, "application/json")
                                       : http_->Post(request.path, headers, request.body, "application/json");
    // A result is missing only when no HTTP answer came, as after a timeout or stop(). An error
    // status such as 401 is still a result and goes on to board_api with its body.
    if (!result) return {};
    return {result->status, result->body};
}

std::optional<BoardPlayer> BoardClient::signIn() { return board_api::player(request(board_api::signIn())); }

BoardClient::Outcome BoardClient::report(const std::string& token, const std::string& board, std::int64_t score) {
    return board_api::outcome(request(board_api::report(token, board, score)));
}

std::optional<BoardPage> BoardClient::fetch(const std::string& token, const std::string& board, int limit,
                                            Outcome* outcome) {
    const BoardResponse response = request(board_api::fetch(token, board, limit));
    if (outcome) *outcome = board_api::outcome(response);
    return board_api::page(response);
}

std::optional<std::string> BoardClient::rename(const std::string& token, const std::string& name) {
    return board_api::name(request(board_api::rename(token, name)));
}

}  // namespace engine
