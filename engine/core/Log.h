#pragma once
// Plain diagnostic lines. The game writes them; the app decides where they go (stderr when
// asked for) and tests read them back through lines().
#include <deque>
#include <functional>
#include <string>

namespace engine {

class Log {
public:
    enum class Level { Info, Warning };
    using Sink = std::function<void(Level, const std::string&)>;

    void info(const std::string& line) { write(Level::Info, line); }
    void warn(const std::string& line) { write(Level::Warning, line); }
    void setSink(Sink sink) { sink_ = std::move(sink); }
    /// The most recent lines, oldest first (at most kKept).
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;
    void clear() { lines_.clear(); }

    static constexpr std::size_t kKept = 1000;

private:
    void write(Level level, const std::string& line);
    std::deque<std::string> lines_;
    Sink sink_;
};

}  // namespace engine
