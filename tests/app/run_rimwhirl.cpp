/*
 * Forks a child that sends its output to files, adjusts its environment and becomes the game,
 * while the parent waits, decodes how it ended and reads the files back.
 */
#include "tests/app/run_rimwhirl.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace runtest {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string traceField(const std::string& line, const std::string& key) {
    // The quotes and colon belong to the search text, so key t cannot match the tail of "event":.
    const std::string quoted = "\"" + key + "\":";
    const auto at = line.find(quoted);
    if (at == std::string::npos) return "";
    auto start = at + quoted.size();
    if (line[start] == '"') {
        ++start;
        return line.substr(start, line.find('"', start) - start);
    }
    // A bare value ends at a comma or brace: {"t":1.5} gives 1.5.
    return line.substr(start, line.find_first_of(",}", start) - start);
}

Result runRimwhirl(const std::filesystem::path& dir, const std::vector<std::string>& args, const Options& options) {
    const std::filesystem::path outFile = dir / "stdout", errFile = dir / "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        setenv("HOME", (dir / "home").c_str(), 1);
        unsetenv("RIMWHIRL_DATA_DIR");
        unsetenv("XDG_DATA_HOME");
        std::string why;
        // Called after the redirection and environment changes, so what it writes to stderr is
        // captured and variables it sets override those above.
        if (options.inChild && !options.inChild(why)) {
            why += "\n";
            (void)!write(2, why.data(), why.size());
            _exit(options.refusedStatus);
        }
        std::vector<char*> argv{const_cast<char*>(RIMWHIRL_EXE)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A pending alarm survives execv, so SIGALRM can end the game itself, which the parent
        // then reports as signal.
        if (options.alarmSeconds > 0) alarm(options.alarmSeconds);
        execv(RIMWHIRL_EXE, argv.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    Result r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else
        r.signal = WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

}  // namespace runtest
