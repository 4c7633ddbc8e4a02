/*
 * Turns each event into one JSON line, appends it to a buffer and tries at once to write that
 * buffer out. Lines held back and the newest one leave in a single write, in the order they came.
 */
#include "app/TraceOutput.h"

#include <cerrno>

#include "engine/core/Json.h"

namespace app {

using engine::appendJsonNumber;
using engine::appendJsonString;

std::string FormatTraceLine(double t, std::string_view event, std::initializer_list<engine::TraceField> fields) {
    std::string line = "{\"t\":";
    appendJsonNumber(line, t);
    line += ",\"event\":";
    appendJsonString(line, event);
    if (fields.size() > 0) line += ',';
    engine::appendTraceFields(line, fields);
    line += "}\n";
    return line;
}

TraceOutput::TraceOutput(std::FILE* out, std::function<double()> clock, std::function<bool()> holding)
    : out_(out), clock_(std::move(clock)), holding_(std::move(holding)) {}

void TraceOutput::event(std::string_view name, std::initializer_list<engine::TraceField> fields) {
    if (writeError_ != 0) return;
    held_ += FormatTraceLine(clock_ ? clock_() : 0.0, name, fields);
    release();
}

void TraceOutput::release() {
    if (writeError_ != 0 || held_.empty() || (holding_ && holding_())) return;
    // A value left by an earlier call must not be reported as this failure. One that sets no errno
    // counts as EIO, since 0 would mean no error.
    errno = 0;
    if (std::fwrite(held_.data(), 1, held_.size(), out_) != held_.size() || std::fflush(out_) != 0)
        writeError_ = errno != 0 ? errno : EIO;
    held_.clear();
}

}  // namespace app
