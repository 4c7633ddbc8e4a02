#pragma once
// Game events for outside observers (the app's --trace output, scripted tests). The game calls
// World::trace at the moments that matter; with no sink installed that costs nothing.
#include <initializer_list>
#include <string_view>

namespace engine {

struct TraceField {
    enum class Kind { Int, Real, Text, Bool };
    std::string_view key;
    Kind kind;
    long long integer = 0;
    double real = 0;
    std::string_view text;

    TraceField(std::string_view k, int v) : key(k), kind(Kind::Int), integer(v) {}
    TraceField(std::string_view k, long long v) : key(k), kind(Kind::Int), integer(v) {}
    TraceField(std::string_view k, double v) : key(k), kind(Kind::Real), real(v) {}
    TraceField(std::string_view k, bool v) : key(k), kind(Kind::Bool), integer(v ? 1 : 0) {}
    TraceField(std::string_view k, std::string_view v) : key(k), kind(Kind::Text), text(v) {}
    TraceField(std::string_view k, const char* v) : key(k), kind(Kind::Text), text(v) {}
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void event(std::string_view name, std::initializer_list<TraceField> fields) = 0;
};

}  // namespace engine
