#pragma once
// Plain diagnostic lines. The game writes them; the app decides where they go (stderr when
// asked for) and tests read them back through lines().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    enum class Level { Info, Warning };
    /// Gets every line whole, as it is written.
    using Sink = std::function<void(Level, std::string_view)>;

    Log();

    void info(std::string_view line) { write(Level::Info, line); }
    void warn(std::string_view line) { write(Level::Warning, line); }
    void setSink(Sink sink) { sink_ = std::move(sink); }
    /// A copy of the most recent lines, oldest first: at most kKept, each cut to kLineLength
    /// characters.
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    void clear() { first_ = count_ = 0; }

    static constexpr std::size_t kKept = 1000;
    static constexpr std::size_t kLineLength = 510;

private:
    // The kept lines live in one block made with the log and written over round and round, so
    // that writing a line allocates nothing.
    struct Line {
        std::uint16_t length;
        char text[kLineLength];
        std::string_view view() const { return {text, length}; }
    };
    void write(Level level, std::string_view line);
    /// The i-th kept line, oldest first.
    const Line& kept(std::size_t i) const { return lines_[(first_ + i) % kKept]; }

    std::unique_ptr<Line[]> lines_;
    std::size_t first_ = 0, count_ = 0;
    Sink sink_;
};

}  // namespace engine
