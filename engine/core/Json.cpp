#include "engine/core/Json.h"

#include <cmath>
#include <cstdio>

namespace engine {

void appendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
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

void appendJsonNumber(std::string& out, double value, int significant) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) value = 0;  // no "-0"
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", significant, value);
    out += buffer;
}

void appendTraceFields(std::string& out, std::initializer_list<TraceField> fields) {
    bool first = true;
    for (const auto& f : fields) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, f.key);
        out += ':';
        switch (f.kind) {
            case TraceField::Kind::Int:
                out += std::to_string(f.integer);
                break;
            case TraceField::Kind::Real:
                appendJsonNumber(out, f.real);
                break;
            case TraceField::Kind::Bool:
                out += f.integer ? "true" : "false";
                break;
            case TraceField::Kind::Text:
                appendJsonString(out, f.text);
                break;
        }
    }
}

}  // namespace engine
