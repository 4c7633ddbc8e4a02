#include "engine/social/online/BoardClient.h"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace engine {
namespace {

using nlohmann::json;

httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// The scheme, host and port of url: httplib takes nothing after them.
std::string origin(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

std::optional<json> body(const httplib::Result& result, int status) {
    if (!result || result->status != status) return std::nullopt;
    json parsed = json::parse(result->body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::optional<BoardStanding> standing(const json& j) {
    if (!j.is_object() || !j.value("rank", json()).is_number_integer() || !j.value("name", json()).is_string() ||
        !j.value("best", json()).is_number_integer())
        return std::nullopt;
    return BoardStanding{j["rank"].get<std::int64_t>(), j["name"].get<std::string>(), j["best"].get<std::int64_t>()};
}

}  // namespace

BoardClient::BoardClient(const std::string& url, double timeoutSeconds)
    : http_(std::make_unique<httplib::Client>(origin(url))) {
    http_->set_keep_alive(true);
    setTimeout(timeoutSeconds);
}

BoardClient::~BoardClient() = default;

void BoardClient::setTimeout(double seconds) {
    const auto wait = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    http_->set_connection_timeout(wait);
    http_->set_read_timeout(wait);
    http_->set_write_timeout(wait);
}

void BoardClient::stop() { http_->stop(); }

std::optional<BoardPlayer> BoardClient::signIn() {
    const auto j = body(http_->Post("/v1/players", "{}", "application/json"), 201);
    if (!j || !j->value("token", json()).is_string() || !j->value("name", json()).is_string()) return std::nullopt;
    const json& id = (*j)["player"];
    if (!id.is_number_integer() && !id.is_string()) return std::nullopt;
    return BoardPlayer{id.is_string() ? id.get<std::string>() : std::to_string(id.get<std::int64_t>()),
                       (*j)["token"].get<std::string>(), (*j)["name"].get<std::string>()};
}

BoardClient::Outcome BoardClient::report(const std::string& token, const std::string& board, std::int64_t score) {
    const std::string text = "{\"score\":" + std::to_string(score) + "}";
    const auto result = http_->Post("/v1/boards/" + board + "/scores", bearer(token), text, "application/json");
    if (!result) return Outcome::Unreachable;
    if (result->status == 200) return Outcome::Ok;
    return result->status == 401 ? Outcome::Unauthorized : Outcome::Refused;
}

std::optional<BoardPage> BoardClient::fetch(const std::string& token, const std::string& board, int limit,
                                            Outcome* outcome) {
    const std::string path = "/v1/boards/" + board + "?limit=" + std::to_string(limit);
    const httplib::Result result = token.empty() ? http_->Get(path) : http_->Get(path, bearer(token));
    if (outcome) {
        *outcome = !result                 ? Outcome::Unreachable
                   : result->status == 200 ? Outcome::Ok
                   : result->status == 401 ? Outcome::Unauthorized
                                           : Outcome::Refused;
    }
    const auto j = body(result, 200);
    if (!j || !j->value("entries", json()).is_array()) return std::nullopt;
    BoardPage page;
    page.total = j->value("total", std::int64_t{0});
    for (const json& e : (*j)["entries"])
        if (auto s = standing(e)) page.entries.push_back(std::move(*s));
    if (j->contains("me")) page.me = standing((*j)["me"]);
    return page;
}

std::optional<std::string> BoardClient::rename(const std::string& token, const std::string& name) {
    std::string text = "{\"name\":";
    appendJsonString(text, name);
    text += "}";
    const auto j = body(http_->Put("/v1/players/me", bearer(token), text, "application/json"), 200);
    if (!j || !j->value("name", json()).is_string()) return std::nullopt;
    return (*j)["name"].get<std::string>();
}

}  // namespace engine
