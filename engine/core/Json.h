#pragma once
// The one JSON writer of the project: the trace lines, the page's event list, the stored texts of
// the browser's localStorage, the level dump and the screen description all write through it.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Trace.h"

namespace engine {

/// Appends s as a JSON string, quotes included; control characters and DEL are escaped, UTF-8
/// bytes pass as they are.
void appendJsonString(std::string& out, std::string_view s);
/// Appends a number with at most `significant` significant digits; NaN and infinities, which
/// JSON cannot hold, become null.
void appendJsonNumber(std::string& out, double value, int significant = 9);
/// Appends the fields of a game event as comma-separated members, "key":value, in their order.
void appendTraceFields(std::string& out, std::initializer_list<TraceField> fields);

}  // namespace engine
