/*
 * Translates between the board service's HTTP messages and plain structs, without sending anything
 * itself. One group of functions builds requests, and the other reads responses, giving nothing
 * when the status or the JSON does not fit. The token that player() returns is what the later
 * requests carry.
 */
#include "engine/social/online/BoardApi.h"

#include "engine/core/Json.h"

namespace engine::board_api {
namespace {

// Checks the status before parsing, and accepts only a JSON object, so callers can look up keys
// straight away.
std::optional<JsonValue> body(const BoardResponse& response, int status) {
    if (response.status != status) return std::nullopt;
    std::optional<JsonValue> parsed = parseJson(response.body);
    if (!parsed || parsed->type != JsonValue::Type::Object) return std::nullopt;
    return parsed;
}

// A standing is taken whole or not at all: one missing or mistyped field drops it.
std::optional<BoardStanding> standing(const JsonValue& j) {
    if (!j["rank"].isInteger() || !j["name"].isString() || !j["best"].isInteger()) return std::nullopt;
    return BoardStanding{*j["rank"].integer, j["name"].text, *j["best"].integer};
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
    // Status 0 stands for no answer at all, as HTTP has no such code.
    if (response.status == 0) return Outcome::Unreachable;
    if (response.status == 200) return Outcome::Ok;
    // A 201 also lands in Refused, so a sign-in answer has to be judged by player(), which expects
    // that status.
    return response.status == 401 ? Outcome::Unauthorized : Outcome::Refused;
}

std::optional<BoardPlayer> player(const BoardResponse& response) {
    const auto j = body(response, 201);
    if (!j || !(*j)["token"].isString() || !(*j)["name"].isString()) return std::nullopt;
    const JsonValue& id = (*j)["player"];
    if (!id.isInteger() && !id.isString()) return std::nullopt;
    // The id may come as a number or a string and is kept as text: 42 becomes "42".
    return BoardPlayer{id.isString() ? id.text : std::to_string(*id.integer), (*j)["token"].text, (*j)["name"].text};
}

std::optional<BoardPage> page(const BoardResponse& response) {
    const auto j = body(response, 200);
    if (!j || (*j)["entries"].type != JsonValue::Type::Array) return std::nullopt;
    BoardPage page;
    // A missing total reads as 0 and does not reject the page.
    page.total = (*j)["total"].integer.value_or(0);
    // A malformed entry is skipped and the others keep their order, so the list can be shorter
    // than what was sent.
    for (const JsonValue& e : (*j)["entries"].items)
        if (auto s = standing(e)) page.entries.push_back(std::move(*s));
    // The player's own standing is optional: absent or malformed, it leaves the page valid.
    if (const JsonValue* me = j->find("me")) page.me = standing(*me);
    return page;
}

// Reads the name from the answer, which may differ from the one asked for in rename().
std::optional<std::string> name(const BoardResponse& response) {
    const auto j = body(response, 200);
    if (!j || !(*j)["name"].isString()) return std::nullopt;
    return (*j)["name"].text;
}

}  // namespace engine::board_api
