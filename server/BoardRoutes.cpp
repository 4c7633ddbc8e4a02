/*
 * Serves a score board over HTTP: sign-in, renaming, score reports and board pages. install()
 * binds each path to a member function, which checks its input step by step and stops at the first
 * failure. player() and bodyObject() share one convention: an empty result means the refusal is
 * already in `res`, so the caller just returns. Input that passes goes to the Database, and its
 * result is sent back as JSON. Two rate limiters persist between requests, one keyed by client
 * address, the other by player id.
 */
#include "server/BoardRoutes.h"

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "server/PlayerNames.h"
#include "server/Tokens.h"

namespace board {
namespace {

using nlohmann::json;

constexpr int maxScore = 999;
constexpr int defaultLimit = 10, maxLimit = 100;

// A steady clock never jumps when the system time is changed, so the rate limiters see time that
// only moves forward.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why) { reply(res, status, {{"error", why}}); }

bool validBoard(const std::string& board) {
    if (board.empty() || board.size() > 64) return false;
    for (char c : board)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

/// The request body as a JSON object; on anything else, the 400 is already in `res`.
std::optional<json> bodyObject(const httplib::Request& req, httplib::Response& res) {
    // The `false` turns parse exceptions off: malformed text gives a discarded value, which the
    // next line checks.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refuse(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

json standingJson(const Standing& s) { return {{"rank", s.rank}, {"name", s.name}, {"best", s.best}}; }

}  // namespace

// The windows, 1 and 60, are in seconds, the unit steadySeconds() returns.
BoardRoutes::BoardRoutes(Database& database, const ServerConfig& config)
    : database_(database), reports_(config.reportsPerSecond, 1.0), signIns_(config.signInsPerMinute, 60.0) {}

void BoardRoutes::install(httplib::Server& server) {
    // The handlers keep `this`, so this object must outlive the server's use of them.
    auto handler = [this](void (BoardRoutes::*method)(const httplib::Request&, httplib::Response&)) {
        return httplib::Server::Handler(
            [this, method](const httplib::Request& req, httplib::Response& res) { (this->*method)(req, res); });
    };
    server.set_payload_max_length(maxBodyBytes);
    server.Post("/v1/players", handler(&BoardRoutes::signIn));
    server.Put("/v1/players/me", handler(&BoardRoutes::rename));
    server.Post(R"(/v1/boards/([^/]*)/scores)", handler(&BoardRoutes::reportScore));
    // The pattern also matches an empty id, as in "/v1/boards/"; validBoard then refuses it with a
    // 400 instead of a 404.
    server.Get(R"(/v1/boards/([^/]*))", handler(&BoardRoutes::showBoard));
    server.Get("/healthz",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // Refusals of the library itself (413, 404, a malformed request) get the same JSON as ours.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A body means one of our own handlers has already explained the error, so it is left as
        // it is.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string why = res.status == 413   ? "the body is over " + std::to_string(maxBodyBytes) + " bytes"
                          : res.status == 404 ? "no such thing here"
                                              : "bad request";
        refuse(res, res.status, why);
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Whatever a handler throws ends up here: the details go to the error log, while the client
    // gets a general 503.
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::cerr << "rimwhirl-server: " << req.method << " " << req.path << ": " << e.what() << "\n";
        } catch (...) {
            std::cerr << "rimwhirl-server: " << req.method << " " << req.path << ": unknown failure\n";
        }
        refuse(res, 503, "the board is not available just now");
    });
}

std::optional<Player> BoardRoutes::player(const httplib::Request& req, httplib::Response& res) {
    std::string token = bearerToken(req.get_header_value("Authorization"));
    std::optional<Player> found;
    // The lookup goes by the token's hash, the same form signIn stores.
    if (!token.empty()) found = database_.playerByTokenHash(tokenHash(token));
    if (!found) refuse(res, 401, token.empty() ? "no \"Authorization: Bearer TOKEN\"" : "unknown token");
    return found;
}

void BoardRoutes::signIn(const httplib::Request& req, httplib::Response& res) {
    // Checked first, so a refused sign-in creates no player.
    if (!signIns_.allow(req.remote_addr, steadySeconds()))
        return refuse(res, 429, "too many sign-ins from this address; try again in a minute");
    // The token itself goes out in this reply alone; the database receives its hash, so the client
    // has to keep it.
    std::string token = newToken(), name = generatedName();
    std::int64_t id = database_.createPlayer(tokenHash(token), name);
    reply(res, 201, {{"player", id}, {"token", token}, {"name", name}});
}

void BoardRoutes::rename(const httplib::Request& req, httplib::Response& res) {
    std::optional<Player> me = player(req, res);
    if (!me) return;
    std::optional<json> body = bodyObject(req, res);
    if (!body) return;
    std::optional<std::string> name;
    // A missing name, a value that isn't text and a name cleanName rejects all leave `name` empty
    // and share one 400. What is stored and sent back is the cleaned form.
    if (auto it = body->find("name"); it != body->end() && it->is_string()) name = cleanName(it->get<std::string>());
    if (!name) return refuse(res, 400, "\"name\" must be text of 1 to 24 characters without control characters");
    database_.renamePlayer(me->id, *name);
    reply(res, 200, {{"player", me->id}, {"name", *name}});
}

void BoardRoutes::reportScore(const httplib::Request& req, httplib::Response& res) {
    std::optional<Player> me = player(req, res);
    if (!me) return;
    std::string board = req.matches[1];
    if (!validBoard(board)) return refuse(res, 400, "a board id is 1 to 64 of a-z 0-9 . _ -");
    std::optional<json> body = bodyObject(req, res);
    if (!body) return;
    auto it = body->find("score");
    // The range is checked as long long before the value is narrowed to int below. 999 passes;
    // 1000, 5.0 and "5" are refused, the last two because they aren't JSON integers.
    if (it == body->end() || !it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > maxScore)
        return refuse(res, 400, "\"score\" must be a whole number from 1 to " + std::to_string(maxScore));
    // Comes after the other checks, so a malformed report doesn't count towards the player's
    // limit.
    if (!reports_.allow(std::to_string(me->id), steadySeconds()))
        return refuse(res, 429, "too many reports; slow down");
    // The reply carries the best score and rank the database returns, not the score just sent.
    Standing now = database_.reportScore(board, me->id, it->get<int>());
    reply(res, 200, {{"best", now.best}, {"rank", now.rank}});
}

void BoardRoutes::showBoard(const httplib::Request& req, httplib::Response& res) {
    std::string board = req.matches[1];
    if (!validBoard(board)) return refuse(res, 400, "a board id is 1 to 64 of a-z 0-9 . _ -");
    int limit = defaultLimit;
    if (req.has_param("limit")) {
        const std::string text = req.get_param_value("limit");
        // Three digits at most keep std::stoi within range. "100" gives 100 and "007" gives 7,
        // while "", "-5" and "1000" become 0 and are refused below.
        bool digits = !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
        limit = digits ? std::stoi(text) : 0;
        if (limit < 1 || limit > maxLimit) return refuse(res, 400, "limit must be from 1 to 100");
    }
    std::optional<std::int64_t> me;
    // Signing in is optional here, but a header that is sent must be valid: a bad token gets a
    // 401, not the anonymous page.
    if (req.has_header("Authorization")) {
        std::optional<Player> found = player(req, res);
        if (!found) return;
        me = found->id;
    }
    BoardPage page = database_.boardPage(board, limit, me);
    json entries = json::array();
    for (const Standing& s : page.entries) entries.push_back(standingJson(s));
    json body{{"board", board}, {"total", page.total}, {"entries", entries}};
    // The field is left out when the page has no standing for the caller.
    if (page.me) body["me"] = standingJson(*page.me);
    reply(res, 200, body);
}

}  // namespace board
