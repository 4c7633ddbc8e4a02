/*
 * Keeps the latest lines in a ring of fixed slots, read from first_, the oldest, and wrapping at
 * kKept.
 */
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

// Not zeroed: only what has been written is read.
Log::Log() : lines_(new Line[kKept]) {}

void Log::write(Level level, std::string_view line) {
    // Once full, this is the oldest line's slot: with first_ 3 it is slot 3, and first_ becomes 4.
    Line& into = lines_[(first_ + count_) % kKept];
    if (count_ == kKept)
        first_ = (first_ + 1) % kKept;
    else
        ++count_;
    into.length = static_cast<std::uint16_t>(std::min(line.size(), kLineLength));
    std::copy_n(line.data(), into.length, into.text);
    if (sink_) sink_(level, line);
}

std::vector<std::string> Log::lines() const {
    std::vector<std::string> copy;
    copy.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) copy.emplace_back(kept(i).view());
    return copy;
}

// Text beyond the cut or in an overwritten line is not found.
bool Log::contains(std::string_view text) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (kept(i).view().find(text) != std::string_view::npos) return true;
    return false;
}

}  // namespace engine
