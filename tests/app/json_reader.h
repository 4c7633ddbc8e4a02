#pragma once
// The tests read JSON back with the engine's reader (engine/core/Json.h).
#include "engine/core/Json.h"

namespace jsontest {

using Json = engine::JsonValue;
using engine::parseJson;

}  // namespace jsontest
