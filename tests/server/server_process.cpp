#include "tests/server/server_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "server/load/LocalServer.h"

namespace servertest {
namespace {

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
            board::execOrExit(args);
        }
        close(in[0]);
        close(address[1]);
        input = in[1];
        board::readLine(address[0], url);
        close(address[0]);
        if (url.rfind("postgresql://", 0) != 0) {
            url.clear();
            close(input);
            board::waitForExit(pid);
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
        board::waitForExit(pid);
    }
};

}  // namespace

int runServerToEnd(const std::vector<std::string>& args) {
    std::vector<std::string> all{RIMWHIRL_SERVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) board::execOrExit(all);
    return board::waitForExit(pid);
}

std::string postgresUrl(std::string& why) {
    static PostgresCluster cluster;
    why = cluster.why;
    return cluster.url;
}

}  // namespace servertest
