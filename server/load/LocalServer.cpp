/*
 * Starts a server as a child process, learns its port from the first line it prints, and later
 * stops and reaps it. The constructor forks and reads that line through a pipe; stop and the
 * destructor end the child through the same wait.
 */
#include "server/load/LocalServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace board {

void execOrExit(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails, as it does not return otherwise.
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    _exit(127);
}

bool readLine(int fd, std::string& line) {
    line.clear();
    char c;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

LocalServer::LocalServer(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--host", "127.0.0.1", "--port", "0"});
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
        // The copy on descriptor 1 stays open across exec, while the pipe's own ends close.
        dup2(out[1], 1);
        execOrExit(all);
    }
    // With this end left open, a child that exits early would never bring the read to an end of
    // stream.
    close(out[1]);
    // "rimwhirl-server: listening on http://127.0.0.1:PORT/ (…)"
    std::string line;
    bool ready = readLine(out[0], line);
    close(out[0]);
    std::size_t address = line.find("http://"), colon = line.find(':', address + 7);
    if (!ready || address == std::string::npos || colon == std::string::npos) {
        waitForExit(pid_);
        pid_ = -1;
        throw std::runtime_error("the server did not start");
    }
    port_ = std::atoi(line.c_str() + colon + 1);
}

LocalServer::~LocalServer() {
    if (pid_ > 0) stop(SIGKILL);
}

int LocalServer::stop(int signal) {
    kill(pid_, signal);
    int status = waitForExit(pid_);
    // Keeps the destructor from signalling a process already reaped. Call stop only once.
    pid_ = -1;
    return status;
}

}  // namespace board
