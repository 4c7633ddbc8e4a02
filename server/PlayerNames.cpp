/*
 * Makes display names from random bytes and vets the ones players pick. A picked name is trimmed,
 * then walked one code point at a time; the first malformed sequence, control character or excess
 * character rejects the whole name.
 */
#include "server/PlayerNames.h"

#include <array>

#include "server/Tokens.h"

namespace board {
namespace {

constexpr std::array adjectives{"Amber", "Azure", "Brisk",  "Coral",  "Crimson", "Dusky",  "Golden", "Hazel",
                                "Ivory", "Jade",  "Lively", "Lunar",  "Misty",   "Nimble", "Olive",  "Plucky",
                                "Quiet", "Rapid", "Rosy",   "Silver", "Sunny",   "Swift",  "Teal",   "Velvet"};
constexpr std::array nouns{"Comet",  "Falcon", "Fern",    "Harbor", "Lantern", "Maple", "Meteor", "Otter",
                           "Pebble", "Pine",   "Quasar",  "Raven",  "Ripple",  "River", "Rocket", "Sparrow",
                           "Spark",  "Spiral", "Thistle", "Tide",   "Vortex",  "Wave",  "Willow", "Zephyr"};

/// Decodes one UTF-8 sequence at `at` (advancing it); -1 for a malformed one.
long nextCodePoint(const std::string& text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return -1;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
    // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    long cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if (at + i >= text.size() || (byte(at + i) >> 6) != 0x2) return -1;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms are refused: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    static constexpr long smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::string generatedName() {
    std::string r = randomBytes(3);
    // A plain char may be negative, which would spoil the remainders used as indexes.
    auto pick = [&](int i) { return static_cast<unsigned char>(r[i]); };
    return std::string(adjectives[pick(0) % adjectives.size()]) + " " + nouns[pick(1) % nouns.size()] + " " +
           std::to_string(pick(2) % 99 + 1);
}

std::optional<std::string> cleanName(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    std::string name = text.substr(first, text.find_last_not_of(' ') - first + 1);
    int characters = 0;
    for (std::size_t at = 0; at < name.size();) {
        long cp = nextCodePoint(name, at);
        bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
        // A malformed sequence leaves `at` where it was, so returning here also keeps the loop
        // from spinning forever.
        if (cp < 0 || control || ++characters > 24) return std::nullopt;
    }
    return name;
}

}  // namespace board
