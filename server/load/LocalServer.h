#pragma once
// A rimwhirl-server started as a child process on 127.0.0.1 and a free port, for the load generator
// and the tests; and the few process helpers that takes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace board {

class LocalServer {
public:
    /// Starts `exe` with `args`, --host 127.0.0.1 and --port 0, and waits until it prints the port
    /// it took; throws std::runtime_error when it exits first.
    LocalServer(const std::string& exe, const std::vector<std::string>& args);
    ~LocalServer();  // kill -9 unless stopped
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    /// Sends `signal` and waits for the end: the exit status, or 128 + the signal that ended it.
    int stop(int signal);

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

/// In a forked child: runs `args` (looked up in PATH), or exits 127 with a line on stderr.
[[noreturn]] void execOrExit(const std::vector<std::string>& args);
/// One line from `fd` without its newline; false at the end of the stream before a newline.
bool readLine(int fd, std::string& line);
/// The exit status of child `pid`, or 128 + the signal that ended it.
int waitForExit(pid_t pid);

}  // namespace board
