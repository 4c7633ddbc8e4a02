/*
 * Keeps integers and strings as JSON text in an item storage, so a stored item shows its own type:
 * bare digits for an int, a quoted literal for a string. Setters encode the value and hand it to
 * one shared write path, which logs refusals; getters fetch the item and decode it strictly. An
 * item that is absent, malformed or of the other type yields the caller's default rather than an
 * error. Nothing is cached here, so each read asks the storage again.
 */
#include "engine/storage/localstorage/LocalStorageStore.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Four hex digits at item[i..i+3].
std::optional<std::uint32_t> hex4(const std::string& item, std::size_t i) {
    // Checked before indexing, so a cut-off escape gives nullopt instead of a read past the end.
    if (i + 4 > item.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const int d = hexDigit(item[k]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Picks the shortest UTF-8 form for the code point: 0x20AC falls in the three-byte branch and
// becomes E2 82 AC. Surrogates are not checked for here; decodeText combines or rejects them
// first.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

LocalStorageStore::LocalStorageStore(ItemStorage& items, Log& log) : items_(items), log_(log) {}

std::string LocalStorageStore::encodeInt(int value) { return std::to_string(value); }

std::string LocalStorageStore::encodeText(const std::string& utf8) {
    std::string out;
    appendJsonString(out, utf8);
    return out;
}

std::optional<int> LocalStorageStore::decodeInt(const std::string& item) {
    // JSON's integers only: an optional minus, no plus, no spaces, no leading zeros.
    const std::size_t digits = !item.empty() && item[0] == '-' ? 1 : 0;
    // Covers both the empty item and a lone "-".
    if (item.size() == digits) return std::nullopt;
    // "0" and "-0" pass and both give 0, while "007" and "-01" are refused.
    if (item[digits] == '0' && item.size() > digits + 1) return std::nullopt;
    for (std::size_t i = digits; i < item.size(); ++i)
        if (item[i] < '0' || item[i] > '9') return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    // The loop has already ensured that only digits follow the sign, so what fails here is a
    // number too large for int, such as 2147483648 where int has 32 bits.
    if (ec != std::errc() || end != item.data() + item.size()) return std::nullopt;  // out of range
    return value;
}

std::optional<std::string> LocalStorageStore::decodeText(const std::string& item) {
    // The size test matters for a single quote character, which is both front and back.
    if (item.size() < 2 || item.front() != '"' || item.back() != '"') return std::nullopt;
    std::string out;
    const std::size_t end = item.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = item[i];
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters.
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Reaching end means the backslash escapes the final quote, so the literal is never
        // closed.
        if (++i >= end) return std::nullopt;
        switch (item[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // Four hex digits, all before the closing quote.
                const auto unit = i + 4 < end ? hex4(item, i + 1) : std::nullopt;
                if (!unit) return std::nullopt;
                // Leaves i on the last hex digit; the loop's own increment then steps past it.
                i += 4;
                std::uint32_t cp = *unit;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    // A high surrogate must be followed by its low half.
                    if (i + 6 >= end || item[i + 1] != '\\' || item[i + 2] != 'u') return std::nullopt;
                    const auto low = hex4(item, i + 3);
                    if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
                    i += 6;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    // A low half with no high half before it is not a character.
                    return std::nullopt;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

int LocalStorageStore::getInt(const std::string& key, int defaultValue) const {
    const auto item = items_.getItem(key);
    if (!item) return defaultValue;
    return decodeInt(*item).value_or(defaultValue);
}

void LocalStorageStore::setInt(const std::string& key, int value) { write(key, encodeInt(value)); }

std::string LocalStorageStore::getString(const std::string& key, const std::string& defaultValue) const {
    const auto item = items_.getItem(key);
    if (!item) return defaultValue;
    return decodeText(*item).value_or(defaultValue);
}

void LocalStorageStore::setString(const std::string& key, const std::string& value) { write(key, encodeText(value)); }

// Looks only at presence, so it can be true for an item that getInt and getString both answer with
// their default.
bool LocalStorageStore::hasKey(const std::string& key) const { return items_.getItem(key).has_value(); }

void LocalStorageStore::deleteKey(const std::string& key) { items_.removeItem(key); }

void LocalStorageStore::write(const std::string& key, const std::string& item) {
    if (items_.setItem(key, item)) return;
    // insert reports true only the first time a key is added, so a key that keeps failing is
    // logged once. The setters return nothing, so this warning is the only sign of the failure.
    if (warned_.insert(key).second)
        log_.warn("progress: the browser refused to keep \"" + key + "\" (storage full or switched off)");
}

}  // namespace engine
