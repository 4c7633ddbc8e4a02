// The board's HTTP API against a real server process on a free loopback port, with the same cases
// on SQLite and on PostgreSQL (a throw-away cluster; skipped, with the reason, where none starts).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "server/load/LocalServer.h"
#include "tests/server/server_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What call() makes of one answer. A body that is not JSON, such as the "ok" of /healthz, leaves
// `body` a discarded value, so such answers are compared through `text`. With no answer `body` is
// null. value() throws on anything that is not an object, so check the status first wherever an
// exception must not escape.
struct Reply {
    int status = 0;  // 0: no answer
    json body;
    std::string text;
};

/// One request; `token` empty sends no Authorization header.
Reply call(httplib::Client& client, const std::string& method, const std::string& path, const std::string& body = "",
           const std::string& token = "") {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    // Any method other than GET and PUT goes out as a POST, and a GET drops `body`.
    httplib::Result result = method == "GET"   ? client.Get(path, headers)
                             : method == "PUT" ? client.Put(path, headers, body, "application/json")
                                               : client.Post(path, headers, body, "application/json");
    Reply reply;
    // A refused or broken connection ends here with status 0, which equals no status a test
    // expects. The reporting threads of the kill test rely on it to leave their loops.
    if (!result) return reply;
    reply.status = result->status;
    reply.text = result->body;
    // The last argument turns parse exceptions off: text that is not JSON gives a discarded value,
    // on which contains() and is_object() are simply false.
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
}

/// A client of the server on `port` that keeps its connection; its request's headers and body
/// leave without waiting on each other's acknowledgement.
std::unique_ptr<httplib::Client> clientOf(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
}

// What a sign-in gave: `token` identifies the player in later calls, and `name` is the one the
// server chose, which shows on the boards until the player is renamed.
struct SignedIn {
    std::int64_t id = 0;
    std::string token, name;
};

// Each test runs once per database, named by GetParam(). SetUp only picks the database and the
// board name. The test calls start() itself, so it can first lay out files or choose limits, and
// can restart the server on the same database to see what was kept.
class BoardApi : public ::testing::TestWithParam<std::string> {
protected:
    // As the game and the server do: a client still writing a request when the server ends (the
    // tests that kill it) gets EPIPE, an error reply, rather than a SIGPIPE that ends the tests.
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }

    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer
        // and the X's must stay at the end.
        std::string pattern = (fs::temp_directory_path() / "rimwhirl-board-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        if (GetParam() == "sqlite") {
            database_ = "sqlite:" + (dir_ / "board.sqlite3").string();
        } else {
            std::string why;
            // An empty URL means no cluster, and `why` then says the reason. The skip leaves SetUp
            // before a board is named, and the test body does not run, but TearDown still does.
            database_ = servertest::postgresUrl(why);
            if (database_.empty()) {
                GTEST_SKIP() << why;
            }
        }
        // The boards of one test are its own: PostgreSQL's cluster is shared by the whole program.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test ends in its parameter: "BestsRanksAndTies/postgresql"
        // is cut at the slash and lowered below to "bestsranksandties". Lower case is required, as
        // the server answers 400 to a board with capitals.
        board_ = std::regex_replace(name.substr(0, name.find('/')), std::regex("[^A-Za-z0-9]"), "");
        for (char& c : board_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    void TearDown() override {
        client_.reset();  // an idle kept-alive connection would hold the stop for its timeout
        // Null when the test was skipped, or when it stopped and released the server itself.
        if (server_) {
            EXPECT_EQ(server_->stop(SIGTERM), 0) << "SIGTERM ends the server with status 0";
        }
        server_.reset();
        std::error_code ignored;
        // The server has to be gone by now, since the SQLite file lies in this directory. With the
        // error code passed in, a failed removal neither throws nor fails the test.
        fs::remove_all(dir_, ignored);
    }

    /// Starts (or restarts) the server; without limits unless `withLimits`.
    void start(bool withLimits = false, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--database", database_, "--threads", "8"};
        // 0 switches a limit off. Tests that report as fast as they can would otherwise meet 429
        // answers.
        if (!withLimits) args.insert(args.end(), {"--reports-per-second", "0", "--sign-ins-per-minute", "0"});
        args.insert(args.end(), more.begin(), more.end());
        // The new server is constructed before the old pointer is released, so a test that
        // restarts must stop and reset the first one beforehand, or two processes would share the
        // database for a moment.
        server_ = std::make_unique<board::LocalServer>(RIMWHIRL_SERVER_EXE, args);
        client_ = clientOf(server_->port());
    }
    SignedIn signIn() {
        Reply r = call(*client_, "POST", "/v1/players");
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        // After an error object the result has an empty token, and calls made with it send no
        // Authorization header.
        EXPECT_EQ(r.status, 201) << r.text;
        return {r.body.value("player", std::int64_t{0}), r.body.value("token", ""), r.body.value("name", "")};
    }
    Reply report(const SignedIn& who, int score, const std::string& board = "") {
        return call(*client_, "POST", "/v1/boards/" + (board.empty() ? board_ : board) + "/scores",
                    json{{"score", score}}.dump(), who.token);
    }
    // `query` carries its own question mark, as in "?limit=2". With a token the answer also has
    // "me", the player's own standing, if the player has a score on the board.
    Reply show(const std::string& query = "", const std::string& token = "") {
        return call(*client_, "GET", "/v1/boards/" + board_ + query, "", token);
    }

    fs::path dir_;
    // `database_` stays the same over restarts within a test, which is what lets scores be looked
    // up after the server's end.
    std::string database_, board_;
    std::unique_ptr<board::LocalServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_P(BoardApi, HealthAndSignIn) {
    start();
    Reply health = call(*client_, "GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.text, "ok");

    SignedIn a = signIn(), b = signIn();
    // 64 lower-case hex digits, and below a name of two capitalised words and a number from 1 to
    // 99 without a leading zero.
    EXPECT_TRUE(std::regex_match(a.token, std::regex("[0-9a-f]{64}"))) << a.token;
    EXPECT_TRUE(std::regex_match(a.name, std::regex("[A-Z][a-z]+ [A-Z][a-z]+ [1-9][0-9]?"))) << a.name;
    EXPECT_NE(a.token, b.token);
    EXPECT_NE(a.id, b.id);
}

// One player holds a best of 5 before the refusals. The score cases mostly carry 9, so a report
// that was stored despite its error status would show at the end as a higher best, or as a second
// entry in the total.
TEST_P(BoardApi, RefusalsHaveTheirStatusAndStoreNothing) {
    start();
    SignedIn kept = signIn();
    ASSERT_EQ(call(*client_, "PUT", "/v1/players/me", R"({"name": "Kept"})", kept.token).status, 200);
    ASSERT_EQ(report(kept, 5).status, 200);

    // The wrong token has the length and alphabet of a real one, so it is refused for being
    // unknown and not for its form.
    const std::string scores = "/v1/boards/" + board_ + "/scores", wrong = std::string(64, 'f');
    struct Case {
        const char* what;
        std::string method, path, body;
        bool withToken;
        std::string token;  // used in place of the player's own when set
        int status;
    };
    // Several cases lie one step outside a range: scores 0 and 1000, limits 0 and 101, a name of
    // 25 characters where BestsRanksAndTies has one of 24 accepted. The body over 1 KB holds a
    // valid score, so only its size can refuse it.
    const std::vector<Case> cases{
        {"no token", "POST", scores, R"({"score": 9})", false, "", 401},
        {"wrong token", "POST", scores, R"({"score": 9})", true, wrong, 401},
        {"upper-case board", "POST", "/v1/boards/Upper/scores", R"({"score": 9})", true, "", 400},
        {"board of 65", "POST", "/v1/boards/" + std::string(65, 'a') + "/scores", R"({"score": 9})", true, "", 400},
        {"board with a space", "POST", "/v1/boards/a%20b/scores", R"({"score": 9})", true, "", 400},
        {"score 0", "POST", scores, R"({"score": 0})", true, "", 400},
        {"score 1000", "POST", scores, R"({"score": 1000})", true, "", 400},
        {"score 9.5", "POST", scores, R"({"score": 9.5})", true, "", 400},
        {"score as text", "POST", scores, R"({"score": "9"})", true, "", 400},
        {"no score", "POST", scores, R"({"best": 9})", true, "", 400},
        {"malformed JSON", "POST", scores, R"({"score": 9)", true, "", 400},
        {"not an object", "POST", scores, "[9]", true, "", 400},
        {"body over 1 KB", "POST", scores, json{{"score", 9}, {"pad", std::string(1100, 'x')}}.dump(), true, "", 413},
        {"rename without token", "PUT", "/v1/players/me", R"({"name": "Nobody"})", false, "", 401},
        {"empty name", "PUT", "/v1/players/me", R"({"name": ""})", true, "", 400},
        {"only spaces", "PUT", "/v1/players/me", R"({"name": "   "})", true, "", 400},
        {"25 characters", "PUT", "/v1/players/me", json{{"name", std::string(25, 'n')}}.dump(), true, "", 400},
        {"control character", "PUT", "/v1/players/me", R"({"name": "a\u0007b"})", true, "", 400},
        {"name not text", "PUT", "/v1/players/me", R"({"name": 42})", true, "", 400},
        {"limit 0", "GET", "/v1/boards/" + board_ + "?limit=0", "", false, "", 400},
        {"limit 101", "GET", "/v1/boards/" + board_ + "?limit=101", "", false, "", 400},
        {"limit not a number", "GET", "/v1/boards/" + board_ + "?limit=ten", "", false, "", 400},
        {"bad board to show", "GET", "/v1/boards/no!", "", false, "", 400},
        {"showing with a wrong token", "GET", "/v1/boards/" + board_, "", true, wrong, 401},
    };
    for (const Case& c : cases) {
        Reply r = call(*client_, c.method, c.path, c.body, c.withToken ? (c.token.empty() ? kept.token : c.token) : "");
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text;
        // The order matters: indexing by "error" throws on a body that is an array or text, so the
        // type is checked first.
        EXPECT_TRUE(r.body.is_object() && r.body.contains("error") && r.body["error"].is_string())
            << c.what << ": " << r.text;
    }

    Reply board = show();
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["total"], 1);
    EXPECT_EQ(board.body["entries"], json::parse(R"([{"rank": 1, "name": "Kept", "best": 5}])"));
}

// The order is highest best first, and among equal bests whoever reached it first. The reports
// below end as b 7, d 7, a 5, c 5. `idle` signs in but never reports, so the total is 4 and not 5.
TEST_P(BoardApi, BestsRanksAndTies) {
    start();
    SignedIn a = signIn(), b = signIn(), c = signIn(), d = signIn(), idle = signIn();
    // Missing fields read as 0, which matches none of the expected pairs, so an error answer fails
    // the comparison.
    auto standing = [](const Reply& r) { return std::make_pair(r.body.value("best", 0), r.body.value("rank", 0)); };
    using P = std::pair<int, int>;
    EXPECT_EQ(standing(report(a, 5)), P(5, 1));
    EXPECT_EQ(standing(report(b, 7)), P(7, 1));
    EXPECT_EQ(standing(report(c, 5)), P(5, 3)) << "reached 5 after a";
    EXPECT_EQ(standing(report(a, 3)), P(5, 2)) << "a lower score changes nothing";
    EXPECT_EQ(standing(report(a, 5)), P(5, 2)) << "reaching the same score again keeps the first time";
    EXPECT_EQ(standing(report(d, 7)), P(7, 2)) << "tied with b, reached later";
    EXPECT_EQ(standing(report(c, 9, board_ + ".other")), P(9, 1)) << "each board on its own";

    // Spaces around a name are trimmed, and the board below shows the new name for a score
    // reported before the renaming.
    ASSERT_EQ(call(*client_, "PUT", "/v1/players/me", R"({"name": "  Ann  "})", a.token).body["name"], "Ann");
    // Accepted only if the limit of 24 counts characters: three letters take two bytes each, so a
    // limit in bytes would refuse it.
    const std::string longest = "Zoë Ørsted-Łukasiewicz 7";  // 24 characters, 27 bytes
    ASSERT_EQ(call(*client_, "PUT", "/v1/players/me", json{{"name", longest}}.dump(), c.token).status, 200);

    Reply all = show();
    ASSERT_EQ(all.status, 200) << all.text;
    EXPECT_EQ(all.body["board"], board_);
    EXPECT_EQ(all.body["total"], 4);
    // Names are pasted into the JSON unescaped, which works because none of them holds a quote or
    // a backslash.
    EXPECT_EQ(all.body["entries"], json::parse(R"([{"rank": 1, "name": ")" + b.name + R"(", "best": 7},
        {"rank": 2, "name": ")" + d.name + R"(", "best": 7}, {"rank": 3, "name": "Ann", "best": 5},
        {"rank": 4, "name": ")" + longest + R"(", "best": 5}])"));
    EXPECT_FALSE(all.body.contains("me"));

    // The limit cuts the entries alone. The total still counts all four players, and c, ranked 4
    // and so off this page, still gets its standing in "me".
    Reply top = show("?limit=2", c.token);
    EXPECT_EQ(top.body["total"], 4);
    EXPECT_EQ(top.body["entries"].size(), 2u);
    EXPECT_EQ(top.body["me"], json({{"rank", 4}, {"name", longest}, {"best", 5}}));
    EXPECT_FALSE(show("", idle.token).body.contains("me")) << "no score on this board";
}

TEST_P(BoardApi, RateLimitsRefuseWithoutStoring) {
    start(true);
    // This sign-in takes the first of the five in the burst, hence the four successes below. One
    // more comes back every 60 / 5 = 12 s.
    SignedIn reporter = signIn();
    // The limits are 5 sign-ins a minute per address and 10 reports a second per player, each with
    // a burst of its size: 4 more sign-ins get through, then none for 12 s.
    std::vector<int> statuses;
    for (int i = 0; i < 6; ++i) statuses.push_back(call(*client_, "POST", "/v1/players").status);
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 201, 201, 429, 429}));

    // The bucket refills as the wall clock goes: on a slow or busy machine the 30 reports take
    // long enough for more of them to get through, so what is checked is the limit, not a count.
    int accepted = 0, refused = 0, highestAccepted = 0;
    const auto began = std::chrono::steady_clock::now();
    // The scores rise, so each accepted report sets a new best and the board must end at the last
    // accepted score. Had a refused one been stored, the board would show a higher figure.
    for (int score = 1; score <= 30; ++score) {
        Reply r = report(reporter, score);
        if (r.status == 200) {
            ++accepted;
            highestAccepted = score;
        } else if (r.status == 429) {
            ++refused;
            EXPECT_TRUE(r.body.contains("error")) << r.text;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(accepted, 10);
    // The burst of 10 plus 10 for each second gone, rounded up: after 0.35 s at most 10 + 4 = 14.
    EXPECT_LE(accepted, 10 + static_cast<int>(std::ceil(10 * seconds))) << "in " << seconds << " s";
    // Within 1.5 s at most 10 + 15 = 25 of the 30 reports can pass, so some must have been
    // refused. A slower run may rightly see no refusal.
    if (seconds < 1.5) {
        EXPECT_GT(refused, 0);
    }
    EXPECT_EQ(accepted + refused, 30);
    EXPECT_EQ(show().body["entries"][0]["best"], highestAccepted) << "a refused report is not kept";
}

TEST_P(BoardApi, OnePlayerReportingFromTwoClientsAtOnce) {
    start();
    SignedIn player = signIn();
    std::atomic<int> wrong{0};
    // One thread reports 1, 3 to 199 and the other 2, 4 to 200, each over its own connection, so
    // the server meets reports of one player at the same time.
    auto reportAll = [&](int first) {
        auto own = clientOf(server_->port());
        for (int score = first; score <= 200; score += 2) {
            Reply r =
                call(*own, "POST", "/v1/boards/" + board_ + "/scores", json{{"score", score}}.dump(), player.token);
            // The best may be above the score just sent, as the other thread can be ahead, but
            // never below it. The rank is 1 throughout, with a single player on the board. The
            // status comes first because value() could throw on a failed answer, and an exception
            // leaving a thread ends the program.
            if (r.status != 200 || r.body.value("best", 0) < score || r.body.value("rank", 0) != 1) ++wrong;
        }
    };
    std::thread odd(reportAll, 1), even(reportAll, 2);
    odd.join();
    even.join();
    EXPECT_EQ(wrong, 0);
    Reply board = show();
    EXPECT_EQ(board.body["total"], 1);
    EXPECT_EQ(board.body["entries"][0]["best"], 200);
}

// Four clients report rising scores while the server is ended under them, once by each signal.
// After a restart on the same database, every player's best must be at least the last score that
// was answered with 200.
TEST_P(BoardApi, AcknowledgedScoresSurviveTheServersEnd) {
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "kill -9" : "SIGTERM");
        start();
        constexpr int players = 4, acknowledgedBeforeTheEnd = 200;
        std::vector<SignedIn> who;
        for (int i = 0; i < players; ++i) who.push_back(signIn());
        std::vector<int> lastAcknowledged(players, 0);
        std::mutex mutex;
        std::condition_variable progress;
        int acknowledged = 0, finished = 0;
        std::vector<std::thread> clients;
        for (int i = 0; i < players; ++i)
            clients.emplace_back([&, i] {
                auto own = clientOf(server_->port());
                for (int score = 1; score <= 999; ++score) {
                    Reply r = call(*own, "POST", "/v1/boards/" + board_ + "/scores", json{{"score", score}}.dump(),
                                   who[i].token);
                    if (r.status != 200) break;
                    // A score counts only once its answer has arrived. The server may have stored
                    // a later one whose answer was lost, which is why the check after the restart
                    // is "at least" and not "equal".
                    std::lock_guard lock(mutex);
                    lastAcknowledged[i] = score;
                    ++acknowledged;
                    progress.notify_all();
                }
                std::lock_guard lock(mutex);
                ++finished;
                progress.notify_all();
            });
        {
            std::unique_lock lock(mutex);
            // The second condition keeps the wait from hanging when all clients leave early, for
            // instance because their reports are refused.
            progress.wait(lock, [&] { return acknowledged >= acknowledgedBeforeTheEnd || finished == players; });
        }
        int status = server_->stop(signal);
        server_.reset();
        // The joins end because calls to a server that is gone fail and break the loops. Only
        // after them may `lastAcknowledged` be read without the mutex.
        for (std::thread& t : clients) t.join();
        // Death by a signal is reported as 128 plus its number, so SIGKILL gives 137, while
        // SIGTERM must lead to an orderly exit with 0.
        EXPECT_EQ(status, signal == SIGKILL ? 128 + SIGKILL : 0);

        start();
        for (int i = 0; i < players; ++i) {
            Reply mine = show("", who[i].token);
            ASSERT_EQ(mine.status, 200) << mine.text;
            EXPECT_GE(mine.body["me"].value("best", 0), lastAcknowledged[i]) << "player " << i;
        }
        board_ += "x";  // the second round on a board of its own
        // As in TearDown, the idle connection goes before the stop. The next round, or TearDown,
        // then finds no server left over.
        client_.reset();
        EXPECT_EQ(server_->stop(SIGTERM), 0);
        server_.reset();
    }
}

// Whether the server has taken every byte sent to it on the connection whose client end is
// `clientSocket`: the server's end shows an empty receive queue in /proc/net/tcp. A request the
// server has begun to read is in flight; one still waiting in the queue may be refused by a stop.
bool serverHasRead(int clientSocket, int serverPort) {
    // The client's own port is needed to tell its connection from others to the same server. Rows
    // are matched by the two ports alone, each written as the table has it: four upper-case hex
    // digits, so 8080 becomes ":1F90".
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(clientSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
    char serverEnd[16], clientEnd[16];
    std::snprintf(serverEnd, sizeof serverEnd, ":%04X", static_cast<unsigned>(serverPort));
    std::snprintf(clientEnd, sizeof clientEnd, ":%04X", static_cast<unsigned>(ntohs(local.sin_port)));
    std::ifstream table("/proc/net/tcp");
    std::string slot, localAddress, remoteAddress, state, queues;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        fields >> slot >> localAddress >> remoteAddress >> state >> queues;  // queues: "tx:rx" in hex
        // The row wanted is the server's end, with the server's port as the local one. The part
        // after the colon is the receive queue, and nothing but zeros there means empty.
        if (localAddress.ends_with(serverEnd) && remoteAddress.ends_with(clientEnd))
            return queues.substr(queues.find(':') + 1).find_first_not_of('0') == std::string::npos;
    }
    // No row for the connection counts as not yet read, so the caller goes on asking until its own
    // time limit.
    return false;
}

// A raw socket is used so that the request can be cut in the middle of its body. The steps must
// keep their order: part of the request read, signal taken, rest sent, answer read to the end.
TEST_P(BoardApi, SigtermFinishesTheRequestInFlight) {
    start();
    SignedIn player = signIn();
    // Otherwise the fixture's idle connection would delay the stop.
    client_.reset();
    int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto sendText = [&](const std::string& text) {
        ASSERT_EQ(send(connection, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    };
    // With `toTheEnd` false it returns once the health answer is complete, as that connection
    // stays open and another recv would block. With true it reads until the server closes, which
    // the second request asks for by "Connection: close".
    auto receive = [&](bool toTheEnd) {
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = recv(connection, buffer, sizeof buffer, 0)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
            if (!toTheEnd && got.find("\r\n\r\nok") != std::string::npos) break;
        }
        return got;
    };
    // A first request on the connection: from its answer on, a request thread of the server holds it.
    sendText("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_NE(receive(false).find("200"), std::string::npos);
    const std::string body = R"({"score": 42})";
    // Content-Length announces all 13 bytes of the body but only the first 5 go out, so the server
    // cannot finish this request until the other 8 arrive.
    sendText("POST /v1/boards/" + board_ + "/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
             player.token + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body.substr(0, 5));
    // In flight: the server is reading it (a busy machine may not have got its thread there yet).
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!serverHasRead(connection, server_->port())) {
        ASSERT_LT(std::chrono::steady_clock::now(), givingUp) << "the server never read the request";
        std::this_thread::yield();
    }

    int status = -1;
    // On a thread of its own, because the server can only end after this test has sent the rest of
    // the body. `status` is read after the join.
    std::thread stopping([&] { status = server_->stop(SIGTERM); });
    // The server has taken the signal once it refuses new connections; only then the rest comes.
    for (bool refused = false; !refused;) {
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        refused = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
        close(probe);
    }
    sendText(body.substr(5));
    std::string answer = receive(true);
    close(connection);
    stopping.join();
    server_.reset();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find(R"({"best":42,"rank":1})"), std::string::npos) << answer;
    EXPECT_EQ(status, 0);
}

TEST_P(BoardApi, ServesTheSiteFromInsideItsFolderOnly) {
    // The secret lies beside the site folder, one step up, so each path below would reach it if
    // its dots or slashes were followed: plain, percent-encoded dots, an encoded slash and a
    // doubled slash.
    fs::create_directories(dir_ / "site");
    std::ofstream(dir_ / "site" / "index.html") << "<p>the page</p>";
    std::ofstream(dir_ / "secret.txt") << "not for the web";
    start(false, {"--site", (dir_ / "site").string()});
    EXPECT_EQ(call(*client_, "GET", "/index.html").text, "<p>the page</p>");
    for (const char* escape : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "//../secret.txt"}) {
        Reply r = call(*client_, "GET", escape);
        EXPECT_NE(r.status, 200) << escape;
        EXPECT_EQ(r.text.find("not for the web"), std::string::npos) << escape;
    }
    EXPECT_EQ(call(*client_, "GET", "/healthz").status, 200) << "the API beside the site";
    // The browser build finds its board by a HEAD of its own page; wasm is compiled as it streams in
    // only when it comes as application/wasm.
    std::ofstream(dir_ / "site" / "index.wasm") << "\0asm";
    // The client is used directly here, since call() sends no HEAD and does not keep the headers
    // of an answer. The result has to be tested before it is dereferenced.
    const httplib::Result page = client_->Head("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Rimwhirl-Board"), "v1");
    const httplib::Result wasm = client_->Get("/index.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
}

// The parameter itself becomes the end of each test's name, which SetUp cuts off again for the
// board. Any value other than "sqlite" is taken there as PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Databases, BoardApi, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// The exit status tells the two kinds apart: 2 for arguments the server cannot accept, 1 for
// well-formed ones that name a database or folder it cannot use.
TEST(BoardServer, RefusesBadArgumentsAndUnusableDatabases) {
    EXPECT_EQ(servertest::runServerToEnd({"--port", "x"}), 2);
    EXPECT_EQ(servertest::runServerToEnd({"--reports-per-second", "-1"}), 2);
    EXPECT_EQ(servertest::runServerToEnd({"--frobnicate", "1"}), 2);
    EXPECT_EQ(servertest::runServerToEnd({"--port", "0", "--database", "mysql://x"}), 1);
    EXPECT_EQ(servertest::runServerToEnd({"--port", "0", "--database", "sqlite:/nonexistent/dir/b.sqlite3"}), 1);
    EXPECT_EQ(servertest::runServerToEnd({"--port", "0", "--site", "/nonexistent/site"}), 1);
}

}  // namespace
