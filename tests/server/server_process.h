#pragma once
// The board server as a child process on a free loopback port, and a throw-away PostgreSQL cluster
// (Debian's pg_virtualenv) for the tests that run against PostgreSQL.
#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    /// Starts the server with `args` and --port 0, and waits until it prints the port it took;
    /// throws std::runtime_error when it exits first.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    /// Sends `signal` and waits for the end: the exit status, or 128 + the signal that ended it.
    int stop(int signal);

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

/// The exit status of running the server with `args` to its end (for its refusals of bad arguments).
int runServerToEnd(const std::vector<std::string>& args);

/// The address of one PostgreSQL cluster shared by the whole test program, started at the first
/// call and dropped at exit; empty when it cannot start, with the reason in `why`.
std::string postgresUrl(std::string& why);

}  // namespace servertest
