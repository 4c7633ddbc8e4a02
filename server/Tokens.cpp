/*
 * Makes secrets, digests them and takes them out of a request header. A new token and a digest
 * pass through the same hex step, so each comes out as text of twice its byte count. The functions
 * share no mutable state.
 */
#include "server/Tokens.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace board {
namespace {

std::string hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: the byte 0x2f becomes "2f".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may give fewer bytes than asked for, so the next call goes on behind those
        // already filled.
        ssize_t got = getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes from the kernel");
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

std::string newToken() {
    std::string bytes = randomBytes(32);
    return hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string tokenHash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, length);
}

std::string bearerToken(const std::string& authorization) {
    static const std::string prefix = "Bearer ";
    // The match is case-sensitive, and a header with nothing after the prefix counts as no secret.
    if (authorization.size() <= prefix.size() || authorization.compare(0, prefix.size(), prefix) != 0) return {};
    return authorization.substr(prefix.size());
}

}  // namespace board
