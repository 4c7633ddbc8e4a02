#pragma once
// Text as a JSON string literal: quotes, backslashes and control characters escaped, UTF-8 bytes
// as they are. Shared by everything that writes JSON (the browser's stored texts, the screen
// description).
#include <string>
#include <string_view>

namespace engine {

std::string jsonQuoted(std::string_view utf8);

}  // namespace engine
