#include "tests/server/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace servertest {
namespace {

[[noreturn]] void execOrDie(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    _exit(127);
}

/// Starts `args` with its standard output into a pipe (its errors go where ours go); returns the pid.
pid_t spawn(const std::vector<std::string>& args, int& output) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(out[1], 1);
        execOrDie(args);
    }
    close(out[1]);
    output = out[0];
    return pid;
}

/// One line from `fd` without its newline; false at the end of the stream before a newline.
bool readLine(int fd, std::string& line) {
    line.clear();
    char c;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The cluster's shell hands its address over a pipe of its own (fd 3) and then waits on its
/// standard input; closing that at exit drops the cluster. pg_virtualenv's own messages go to a
/// file, read back for the reason when it fails.
struct PostgresCluster {
    pid_t pid = -1;
    int input = -1;
    std::string url, why;

    PostgresCluster() {
        // -t: a temporary cluster folder even as root, so runs side by side never meet.
        std::vector<std::string> args{
            "pg_virtualenv", "-t", "sh", "-c",
            "echo \"postgresql://$PGUSER:$PGPASSWORD@$PGHOST:$PGPORT/$PGDATABASE\" >&3; exec 3>&-; exec cat"};
        char logPath[] = "/tmp/rimwhirl-pg-XXXXXX";
        int log = mkstemp(logPath);
        int address[2], in[2];
        if (log < 0 || pipe2(address, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
            why = "cannot make the pipes for pg_virtualenv";
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(log, 1);
            dup2(log, 2);
            dup2(address[1], 3);
            execOrDie(args);
        }
        close(in[0]);
        close(address[1]);
        input = in[1];
        readLine(address[0], url);
        close(address[0]);
        if (url.rfind("postgresql://", 0) != 0) {
            url.clear();
            close(input);
            waitFor(pid);
            pid = -1;
            std::string last;
            FILE* file = std::fopen(logPath, "r");
            for (char buffer[512]; file && std::fgets(buffer, sizeof buffer, file);)
                if (buffer[0] != '\n') last = buffer;
            if (file) std::fclose(file);
            while (!last.empty() && last.back() == '\n') last.pop_back();
            why = "pg_virtualenv could not start PostgreSQL: " + (last.empty() ? "no message" : last);
        }
        close(log);
        unlink(logPath);
    }
    ~PostgresCluster() {
        if (pid < 0) return;
        close(input);
        waitFor(pid);
    }
};

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all{RIMWHIRL_SERVER_EXE, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    int output = -1;
    pid_ = spawn(all, output);
    std::string line;
    bool ready = readLine(output, line);
    close(output);
    // "rimwhirl-server: listening on http://HOST:PORT/ (…)"
    std::size_t address = line.find("http://"), colon = line.find(':', address + 7);
    if (!ready || address == std::string::npos || colon == std::string::npos) {
        waitFor(pid_);
        pid_ = -1;
        throw std::runtime_error("the server did not start: " + line);
    }
    port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop(SIGKILL);
}

int ServerProcess::stop(int signal) {
    kill(pid_, signal);
    int status = waitFor(pid_);
    pid_ = -1;
    return status;
}

int runServerToEnd(const std::vector<std::string>& args) {
    std::vector<std::string> all{RIMWHIRL_SERVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) execOrDie(all);
    return waitFor(pid);
}

std::string postgresUrl(std::string& why) {
    static PostgresCluster cluster;
    why = cluster.why;
    return cluster.url;
}

}  // namespace servertest
