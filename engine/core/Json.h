#pragma once
// The project's JSON. The one writer: the trace lines, the page's event list, the stored texts of
// the browser's localStorage, the level dump and the screen description all write through it. The
// one reader: the leaderboard server's answers (and the tests, reading outputs back).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Trace.h"

namespace engine {

/// Appends s as a JSON string, quotes included; control characters and DEL are escaped, UTF-8
/// bytes pass as they are.
void appendJsonString(std::string& out, std::string_view s);
/// Appends a number with at most `significant` significant digits; NaN and infinities, which
/// JSON cannot hold, become null.
void appendJsonNumber(std::string& out, double value, int significant = 9);
/// The number with two decimals, as printf's "%.2f" writes it (the exact value rounded half to
/// even).
std::string twoDecimals(double value);
/// Appends the fields of a game event as comma-separated members, "key":value, in their order.
void appendTraceFields(std::string& out, std::initializer_list<TraceField> fields);

struct JsonMember;

/// A JSON document read back: its kind and, by kind, its value.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::optional<std::int64_t> integer;  // a number written as a whole one that fits 64 bits
    std::string text;
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;  // in their order

    bool isString() const { return type == Type::String; }
    bool isInteger() const { return integer.has_value(); }
    /// The first member of that name, or nullptr.
    const JsonValue* find(std::string_view key) const;
    /// The member of that name, or a null value.
    const JsonValue& operator[](std::string_view key) const;
};

// A struct of its own rather than a pair: a pair of an incomplete JsonValue may not be named in
// the vector above (clang's standard library checks).
struct JsonMember {
    std::string key;
    JsonValue value;
};

/// The document in text: none when it is not one JSON value (surrounding space allowed), or nests
/// deeper than 64. "\u" escapes become UTF-8.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace engine
