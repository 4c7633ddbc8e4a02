// rimwhirl-board-load: simulated players against a board server it starts itself on 127.0.0.1.
// Each player signs in once, then plays: every level start reports the level three times (as the
// game does), a level every --level-seconds of play, compressed --speed times. Bounded by
// --levels per player and --seconds in all. Prints reports a second and the latency of a report.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <queue>
#include <random>
#include <thread>

#include "server/load/LocalServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server and the database have no default: parse refuses to go on while either is empty.
struct Settings {
    std::string server, database, label;
    int players = 1000;
    double levelSeconds = 4;  // of play, before compression
    double speed = 10;        // 4 s levels at 10 times: 7.5 reports a second per player (the limit is 10)
    int levels = 50;          // per player
    double seconds = 20;      // in all, sign-ins included
    int connections = 32;
};

const char* const usage =
    "usage: rimwhirl-board-load --server EXE --database URL [options]\n"
    "  starts EXE on 127.0.0.1 with the database URL and plays simulated players against it\n"
    "  --players N          simulated players (default 1000)\n"
    "  --levels N           levels each plays at most (default 50)\n"
    "  --level-seconds S    play time of a level (default 4)\n"
    "  --speed X            times faster than play (default 10)\n"
    "  --seconds S          length of the whole run (default 20)\n"
    "  --connections N      kept-alive connections the players share (default 32)\n"
    "  --label TEXT         name of the run in the output (default: the database's kind)\n";

std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The whole text has to be consumed, so "10x" is refused: from_chars stops at the x, short of the
// end.
double number(const std::string& option, const std::string& text, double smallest, double largest) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < smallest || value > largest)
        throw std::invalid_argument(option + ": not a number from " + shortNumber(smallest) + " to " +
                                    shortNumber(largest) + ": \"" + text + "\"");
    return value;
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help") {
            std::cout << usage;
            std::exit(0);
        }
        // Apart from --help each option takes a value, so a last word standing alone is refused
        // before its name is looked at. That is why the message names both causes.
        if (i + 1 == argc) throw std::invalid_argument(option + ": unknown option or missing value");
        std::string value = argv[++i];
        // Counts come back from number() as doubles and the cast cuts them down: --players 2.7
        // gives 2.
        if (option == "--server")
            s.server = value;
        else if (option == "--database")
            s.database = value;
        else if (option == "--label")
            s.label = value;
        else if (option == "--players")
            s.players = static_cast<int>(number(option, value, 1, 100000));
        else if (option == "--levels")
            s.levels = static_cast<int>(number(option, value, 1, 999));
        else if (option == "--level-seconds")
            s.levelSeconds = number(option, value, 0.1, 600);
        else if (option == "--speed")
            s.speed = number(option, value, 1, 1000);
        else if (option == "--seconds")
            s.seconds = number(option, value, 1, 600);
        else if (option == "--connections")
            s.connections = static_cast<int>(number(option, value, 1, 256));
        else
            throw std::invalid_argument(option + ": unknown option");
    }
    if (s.server.empty() || s.database.empty()) throw std::invalid_argument("--server and --database are needed");
    // The part before the first colon, so "sqlite:board.db" is labelled "sqlite". Without a colon
    // find gives npos and the whole text becomes the label.
    if (s.label.empty()) s.label = s.database.substr(0, s.database.find(':'));
    return s;
}

// An empty token marks a player whose sign-in failed, who then never plays. level is the next one
// to report, and due is the moment it starts.
struct Player {
    std::string token;
    int level = 1;
    Clock::time_point due;
};

/// What one connection measured.
struct Tally {
    // Each worker fills a tally of its own, so no lock is needed; main adds them up after joining
    // the workers.
    std::vector<double> reportMs;
    long refused = 0, failed = 0;
};

// The values must already be in ascending order. With ten of them p = 0.5 picks index 5, the
// sixth; the min keeps p = 1 inside the vector.
double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace

// Returns 2 for bad arguments and 1 when the server does not start, ends with a nonzero status, or
// a sign-in or report fails.
int main(int argc, char** argv) {
    Settings settings;
    try {
        settings = parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "rimwhirl-board-load: " << e.what() << " (--help lists the options)\n";
        return 2;
    }
    // Every simulated player signs in from this one address: the sign-in limit is lifted, the
    // per-player report limit stays as it is.
    std::unique_ptr<board::LocalServer> server;
    try {
        // A kept-alive connection holds a server thread while it is open, so the server gets more
        // threads than there are connections: 40 for the default 32.
        server = std::make_unique<board::LocalServer>(
            settings.server, std::vector<std::string>{"--database", settings.database, "--sign-ins-per-minute", "0",
                                                      "--threads", std::to_string(settings.connections + 8)});
    } catch (const std::exception& e) {
        std::cerr << "rimwhirl-board-load: " << e.what() << "\n";
        return 1;
    }
    const int port = server->port();
    // The clock starts before the sign-ins, so slow ones leave less time for play.
    const auto start = Clock::now(),
               deadline =
                   start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.seconds));
    // The defaults give 4 / 10 = 0.4 s between a player's level starts.
    const auto levelEvery = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(settings.levelSeconds / settings.speed));

    // Sign-ins first, spread over the connections; then the players start at random points of
    // their first level so that their reports do not come in one wave.
    std::vector<Player> players(static_cast<std::size_t>(settings.players));
    auto connection = [&] {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        return client;
    };
    {
        std::vector<std::thread> signing;
        for (int c = 0; c < settings.connections; ++c)
            signing.emplace_back([&, c] {
                auto client = connection();
                // Thread c takes every connections-th player from c on: with 32 connections thread
                // 1 has players 1, 33, 65 and so on. No two threads touch the same player, so the
                // vector needs no lock.
                for (std::size_t i = static_cast<std::size_t>(c); i < players.size();
                     i += static_cast<std::size_t>(settings.connections)) {
                    auto r = client->Post("/v1/players", "", "application/json");
                    // r is empty when no answer came. That or another status leaves the token
                    // empty, which is how the failure is noticed later.
                    if (r && r->status == 201) players[i].token = nlohmann::json::parse(r->body).value("token", "");
                }
            });
        for (std::thread& t : signing) t.join();
    }
    const double signInSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The fixed seed draws the same starting points in each run, so runs can be compared.
    std::mt19937 random(7);
    const auto playStart = Clock::now();
    // A priority_queue keeps its largest element on top; the reversed comparison brings up the
    // player due earliest. The queue holds pointers into players, so that vector must not grow
    // from here on.
    auto later = [](const Player* a, const Player* b) { return a->due > b->due; };
    std::priority_queue<Player*, std::vector<Player*>, decltype(later)> waiting(later);
    for (Player& p : players) {
        if (p.token.empty()) continue;
        p.due = playStart + std::chrono::duration_cast<Clock::duration>(
                                levelEvery * std::uniform_real_distribution<double>(0, 1)(random));
        waiting.push(&p);
    }
    const std::size_t signedIn = waiting.size();

    std::mutex mutex;
    std::vector<Tally> tallies(static_cast<std::size_t>(settings.connections));
    std::vector<std::thread> workers;
    for (int c = 0; c < settings.connections; ++c)
        workers.emplace_back([&, c] {
            auto client = connection();
            Tally& tally = tallies[static_cast<std::size_t>(c)];
            while (true) {
                Player* p = nullptr;
                {
                    std::lock_guard lock(mutex);
                    // An empty queue ends this worker though others may still hold players. None
                    // of those is dropped, since a worker that puts a player back goes to the
                    // queue again itself.
                    if (waiting.empty()) return;
                    // Once popped, a player belongs to this worker alone until it is pushed back,
                    // so the lock covers only the queue and not the sleep or the requests.
                    p = waiting.top();
                    waiting.pop();
                }
                // The rest are due later still; and a run that fell behind stops on time too.
                if (p->due >= deadline || Clock::now() >= deadline) return;
                // Returns at once when the due time has already passed.
                std::this_thread::sleep_until(p->due);
                httplib::Headers auth{{"Authorization", "Bearer " + p->token}};
                const std::string body = nlohmann::json{{"score", p->level}}.dump();
                for (int report = 0; report < 3; ++report) {
                    auto sent = Clock::now();
                    auto r = client->Post("/v1/boards/rimwhirl.levels/scores", auth, body, "application/json");
                    // Refused and failed reports are timed as well, so they count in the rate and
                    // the percentiles.
                    tally.reportMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    // Status 429 is the server's report limit at work and is counted apart from
                    // real failures, such as no answer at all.
                    if (!r || r->status != 200) (r && r->status == 429 ? tally.refused : tally.failed) += 1;
                }
                // A player past the last level is not put back: with 50 levels the one who reaches
                // 51 is finished.
                if (++p->level > settings.levels) continue;
                // A player held up by a slow server starts the next level a level's time after this
                // one, as a player would; catching up at once would break the report limit.
                p->due = std::max(p->due, Clock::now()) + levelEvery;
                // Released at the end of this round, before the next one locks the same mutex
                // again.
                std::lock_guard lock(mutex);
                waiting.push(p);
            }
        });
    for (std::thread& t : workers) t.join();
    const double playSeconds = std::chrono::duration<double>(Clock::now() - playStart).count();
    // The workers have been joined, so no report is in flight when the server is told to stop.
    int stopped = server->stop(SIGTERM);

    std::vector<double> all;
    long refused = 0, failed = 0;
    for (Tally& t : tallies) {
        all.insert(all.end(), t.reportMs.begin(), t.reportMs.end());
        refused += t.refused;
        failed += t.failed;
    }
    // percentile reads by position and depends on this order.
    std::sort(all.begin(), all.end());
    // The rate if no player were ever held up: 1000 players with three reports every 0.4 s make
    // 7500 a second.
    const double offered = static_cast<double>(signedIn) * 3 / std::chrono::duration<double>(levelEvery).count();
    std::printf(
        "%-10s players %zu (signed in in %.1f s), reports %zu in %.1f s: %.0f a second (%.0f offered), "
        "p50 %.2f ms, p99 %.2f ms, refused %ld, failed %ld\n",
        settings.label.c_str(), signedIn, signInSeconds, all.size(), playSeconds,
        static_cast<double>(all.size()) / playSeconds, offered, percentile(all, 0.50), percentile(all, 0.99), refused,
        failed);
    if (stopped != 0) {
        std::cerr << "rimwhirl-board-load: the server ended with status " << stopped << "\n";
        return 1;
    }
    // Refused reports alone do not fail the run.
    return failed > 0 || signedIn < players.size() ? 1 : 0;
}
