// rimwhirl-server: the online leaderboard over HTTP, on SQLite or PostgreSQL. SIGTERM or SIGINT lets
// the requests in flight finish, then it exits 0.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "server/BoardRoutes.h"
#include "server/Database.h"
#include "server/ServerConfig.h"

namespace {

int fail(int status, const std::string& why) {
    std::cerr << "rimwhirl-server: " << why << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    board::ServerConfig config;
    try {
        config = board::parseServerConfig(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        return fail(2, e.what());
    }
    if (config.help) {
        std::cout << board::serverUsage;
        return 0;
    }
    if (!config.site.empty() && !std::filesystem::is_directory(config.site))
        return fail(1, "--site: not a folder: " + config.site);

    // Every thread started from here on inherits the blocked signals; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<board::Database> database;
    try {
        database = board::openDatabase(config.database, config.threads);
    } catch (const std::exception& e) {
        return fail(1, e.what());
    }

    httplib::Server server;
    server.new_task_queue = [&] { return new httplib::ThreadPool(static_cast<std::size_t>(config.threads)); };
    // An idle kept-alive connection is dropped after 2 s, which also bounds how long a stop waits
    // for one.
    server.set_keep_alive_timeout(2);
    server.set_keep_alive_max_count(1000);  // requests a connection serves before it is closed (the library's own: 5)
    // Headers and body leave in separate writes: without this the body waits for the client's
    // delayed acknowledgement of the headers (40 ms) on a kept-alive connection.
    server.set_tcp_nodelay(true);
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    board::BoardRoutes routes(*database, config);
    routes.install(server);
    if (!config.site.empty()) server.set_mount_point("/", config.site);
    // Every answer names the board's API, so that the browser build served from here (--site)
    // finds its leaderboard on its own origin; a plain static server's answers do not.
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Rimwhirl-Board", "v1");
    });

    int port = config.port == 0 ? server.bind_to_any_port(config.host) : config.port;
    if (port < 0 || (config.port != 0 && !server.bind_to_port(config.host, port)))
        return fail(1, "cannot listen on " + config.host + ":" + std::to_string(config.port));
    // A PostgreSQL address may hold a password: only its kind is printed.
    std::string where = config.database.rfind("sqlite:", 0) == 0 ? config.database : "postgresql";
    std::cout << "rimwhirl-server: listening on http://" << config.host << ":" << port << "/ (" << where << ")"
              << std::endl;

    std::atomic<bool> listenEnded{false};
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        // A signal may come before the server has begun to listen, when a stop would be lost.
        while (!server.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });
    bool served = server.listen_after_bind();
    listenEnded = true;
    if (!served) {
        // The stopper still waits: wake it so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return served ? 0 : fail(1, "stopped serving unexpectedly");
}
