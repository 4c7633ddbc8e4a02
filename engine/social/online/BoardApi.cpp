#include "engine/social/online/BoardApi.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace engine::board_api {
namespace {

using nlohmann::json;

std::optional<json> body(const BoardResponse& response, int status) {
    if (response.status != status) return std::nullopt;
    json parsed = json::parse(response.body, nullptr, false);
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

BoardRequest signIn() { return {"POST", "/v1/players", "", "{}"}; }

BoardRequest report(const std::string& token, const std::string& board, std::int64_t score) {
    return {"POST", "/v1/boards/" + board + "/scores", token, "{\"score\":" + std::to_string(score) + "}"};
}

BoardRequest fetch(const std::string& token, const std::string& board, int limit) {
    return {"GET", "/v1/boards/" + board + "?limit=" + std::to_string(limit), token, ""};
}

BoardRequest rename(const std::string& token, const std::string& name) {
    std::string text = "{\"name\":";
    appendJsonString(text, name);
    text += "}";
    return {"PUT", "/v1/players/me", token, text};
}

Outcome outcome(const BoardResponse& response) {
    if (response.status == 0) return Outcome::Unreachable;
    if (response.status == 200) return Outcome::Ok;
    return response.status == 401 ? Outcome::Unauthorized : Outcome::Refused;
}

std::optional<BoardPlayer> player(const BoardResponse& response) {
    const auto j = body(response, 201);
    if (!j || !j->value("token", json()).is_string() || !j->value("name", json()).is_string()) return std::nullopt;
    const json& id = (*j)["player"];
    if (!id.is_number_integer() && !id.is_string()) return std::nullopt;
    return BoardPlayer{id.is_string() ? id.get<std::string>() : std::to_string(id.get<std::int64_t>()),
                       (*j)["token"].get<std::string>(), (*j)["name"].get<std::string>()};
}

std::optional<BoardPage> page(const BoardResponse& response) {
    const auto j = body(response, 200);
    if (!j || !j->value("entries", json()).is_array()) return std::nullopt;
    BoardPage page;
    page.total = j->value("total", std::int64_t{0});
    for (const json& e : (*j)["entries"])
        if (auto s = standing(e)) page.entries.push_back(std::move(*s));
    if (j->contains("me")) page.me = standing((*j)["me"]);
    return page;
}

std::optional<std::string> name(const BoardResponse& response) {
    const auto j = body(response, 200);
    if (!j || !j->value("name", json()).is_string()) return std::nullopt;
    return (*j)["name"].get<std::string>();
}

}  // namespace engine::board_api
