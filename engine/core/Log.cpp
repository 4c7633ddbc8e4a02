#include "engine/core/Log.h"

namespace engine {

void Log::write(Level level, const std::string& line) {
    if (lines_.size() == kKept) lines_.pop_front();
    lines_.push_back(line);
    if (sink_) sink_(level, line);
}

bool Log::contains(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
