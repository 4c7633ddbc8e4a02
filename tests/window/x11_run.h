#pragma once
// The game's window on a virtual X display (Xvfb), driven by xdotool: a child process whose
// output a test reads line by line, and xdotool run on a display.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace x11test {

constexpr int kWaitSeconds = 60;  // for any one thing the game should do; it takes a few seconds

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start && access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

/// A child process whose standard output and error (together) the test reads line by line.
class Child {
public:
    /// Starts `args` with `env` added; `extraFd`, when given, becomes the child's fd 3.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, int extraFd = -1) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (extraFd >= 0) dup2(extraFd, 3);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    pid_t pid() const { return pid_; }

    /// Reads until a line containing `text` has come, or the wait is over or the output ends.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
        for (;;) {
            for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
                const std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                lines_.push_back(line);
                if (line.find(text) != std::string::npos) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    /// Every line read so far that contains `text`.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
        return n;
    }
    std::string transcript() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }
    /// Asks the child to end and waits for it; its exit status, or -1 for a signal.
    int stop(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        while (waitFor("\n\x01")) {
        }  // the rest of its output, for the transcript
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
};

/// Runs xdotool on the display and waits for it; its first line of output.
inline std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    Child c(all, {"DISPLAY=" + display});
    c.waitFor("\n\x01");  // to the end of its output
    const std::string out = c.transcript();
    c.stop(0);
    return out.substr(0, out.find('\n'));
}

/// Starts Xvfb on a free display; the display's name (":N"), empty when it did not start.
inline std::string startXvfb(std::unique_ptr<Child>& xvfb, const std::string& screen = "720x1280x24") {
    int displayPipe[2];
    if (pipe(displayPipe) != 0) return "";
    xvfb = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
        std::vector<std::string>{}, displayPipe[1]);
    close(displayPipe[1]);
    std::string number;
    for (char ch; read(displayPipe[0], &ch, 1) == 1 && ch != '\n';) number += ch;
    close(displayPipe[0]);
    return number.empty() ? "" : ":" + number;
}

}  // namespace x11test
