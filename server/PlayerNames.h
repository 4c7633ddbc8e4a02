#pragma once
// Names shown on the board: a friendly generated one at sign-in ("Amber Comet 42"), and the rules
// for one a player picks.
#include <optional>
#include <string>

namespace board {

/// An adjective, a noun and a number from 1 to 99, drawn from the kernel's generator.
std::string generatedName();

/// The name trimmed of spaces at both ends when it is valid UTF-8 of 1 to 24 characters (code
/// points) without control characters; nothing otherwise.
std::optional<std::string> cleanName(const std::string& text);

}  // namespace board
