#include "app/TraceOutput.h"

#include <cerrno>
#include <cmath>

namespace app {

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, double value, int significant) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) value = 0;  // no "-0"
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", significant, value);
    out += buffer;
}

std::string FormatTraceLine(double t, std::string_view event, std::initializer_list<engine::TraceField> fields) {
    std::string line = "{\"t\":";
    AppendJsonNumber(line, t);
    line += ",\"event\":";
    AppendJsonString(line, event);
    for (const auto& f : fields) {
        line += ',';
        AppendJsonString(line, f.key);
        line += ':';
        switch (f.kind) {
            case engine::TraceField::Kind::Int: line += std::to_string(f.integer); break;
            case engine::TraceField::Kind::Real: AppendJsonNumber(line, f.real); break;
            case engine::TraceField::Kind::Bool: line += f.integer ? "true" : "false"; break;
            case engine::TraceField::Kind::Text: AppendJsonString(line, f.text); break;
        }
    }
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
    errno = 0;
    if (std::fwrite(held_.data(), 1, held_.size(), out_) != held_.size() || std::fflush(out_) != 0)
        writeError_ = errno != 0 ? errno : EIO;
    held_.clear();
}

}  // namespace app
