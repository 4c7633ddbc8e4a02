/*
 * Builds the literal in one pass over the bytes, copying each one or putting its escape in its
 * place.
 */
#include "engine/core/JsonText.h"

namespace engine {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string jsonQuoted(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char ch : utf8) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative
        // and fall into the c < 0x20 branch.
        const auto c = static_cast<unsigned char>(ch);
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
                if (c < 0x20) {
                    out += "\\u00";
                    // High digit first: byte 0x1f gives 1, then f.
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;  // UTF-8 bytes pass as they are
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace engine
