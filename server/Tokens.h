#pragma once
// Player tokens: 256 random bits from the kernel's generator, handed out once as 64 hex digits and
// kept only as their SHA-256, so a copy of the database signs nobody in.
#include <cstddef>
#include <string>

namespace board {

/// `count` bytes from getrandom(2); throws std::runtime_error when the kernel gives none.
std::string randomBytes(std::size_t count);

/// A new secret: 32 random bytes as 64 lower-case hex digits.
std::string newToken();

/// SHA-256 of the token's text, as 64 lower-case hex digits: what the database stores and looks up.
std::string tokenHash(const std::string& token);

/// The secret of an "Authorization: Bearer SECRET" header; empty when the header is anything else.
std::string bearerToken(const std::string& authorization);

}  // namespace board
