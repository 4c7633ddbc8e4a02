/*
 * Writes JSON text and reads it back. On the way out a double is expanded into its exact decimal
 * digits with big-integer arithmetic, rounded once, and only then laid out as text, so there is no
 * second rounding. On the way in a recursive reader moves one cursor through the text and builds a
 * JsonValue tree; the first error abandons the whole document, so a caller gets a complete tree or
 * nothing.
 */
#include "engine/core/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

void appendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        // Unsigned, so that bytes from 0x80 up (UTF-8 sequences) do not compare as below 0x20
        // where char is signed; they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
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
                if (u < 0x20 || u == 0x7f) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

namespace {

// A finite, non-negative double's exact decimal digits, most significant first (none for zero),
// and how many of them stand before the point (may be below zero, or beyond the digits).
struct Decimal {
    // The value is 0.digits times ten to the power of point: 12.5 is "125" with point 2, and
    // 0.0625 is "625" with point -1. Trailing zeros may follow.
    std::string digits;
    int point = 0;
};

// Limbs are base 2^32, lowest first. A product of two 32-bit numbers plus a 32-bit carry still
// fits in 64 bits, so nothing is lost.
void multiply(std::vector<std::uint32_t>& limbs, std::uint32_t by) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
        carry += static_cast<std::uint64_t>(limb) * by;
        limb = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
}

Decimal exactDecimal(double a) {
    Decimal d;
    if (a == 0) return d;
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1; times 2^53 it is a whole number that holds all the
    // bits of the double.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(a, &exponent), 53));
    exponent -= 53;  // a == mantissa * 2^exponent == mantissa * 5^-exponent / 10^-exponent
    std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32)};
    // In steps of at most 16 bits, because shifting a 32-bit one by 32 or more is undefined: an
    // exponent of 20 multiplies by 2^16, then by 2^4.
    for (int left = exponent; left > 0; left -= 16) multiply(limbs, 1u << std::min(left, 16));
    // Dividing by 2^n is multiplying by 5^n and moving the point n places left, which stays in
    // whole numbers. 1220703125 is 5^13, the largest power of five that fits in 32 bits; the
    // lambda makes the smaller one for the last step.
    for (int left = -exponent; left > 0; left -= 13) multiply(limbs, left >= 13 ? 1220703125u : [&] {
        std::uint32_t p = 1;
        for (int i = 0; i < left; ++i) p *= 5;
        return p;
    }());
    std::string reversed;
    // Each pass divides the whole number by 10^9, highest limb first, and the remainder is its
    // next nine digits from the low end.
    while (!limbs.empty()) {
        std::uint64_t remainder = 0;
        for (std::size_t i = limbs.size(); i-- > 0;) {
            const std::uint64_t value = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(value / 1000000000);
            remainder = value % 1000000000;
        }
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
        // Zeros are filled in while higher limbs remain, but not for the top group: 1000000005
        // gives 5 and eight zeros, then a single 1, and so no leading zeros once reversed.
        for (int i = 0; i < 9 && (remainder || !limbs.empty()); ++i, remainder /= 10)
            reversed += static_cast<char>('0' + remainder % 10);
    }
    d.digits.assign(reversed.rbegin(), reversed.rend());
    // A negative exponent is the number of places the fives moved the point; a positive one was
    // multiplied in already.
    d.point = static_cast<int>(d.digits.size()) + std::min(exponent, 0);
    return d;
}

/// Keeps the first `keep` digits, rounding the rest half to even, as printf does.
void roundTo(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    bool up = false;
    // A negative keep means the first digit lies at least one place below the rounding position,
    // so the value is under half a unit and becomes nothing.
    if (keep >= 0) {
        const char next = d.digits[static_cast<std::size_t>(keep)];
        const bool rest = d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
        const bool odd = keep > 0 && (d.digits[static_cast<std::size_t>(keep) - 1] - '0') % 2 == 1;
        // An exact half goes to the even neighbour: for two decimals 0.125 stays at 0.12 and 0.375
        // becomes 0.38. Any nonzero digit after the 5 makes it more than half.
        up = next > '5' || (next == '5' && (rest || odd));
        d.digits.resize(static_cast<std::size_t>(keep));
    } else {
        d.digits.clear();
    }
    if (!up) return;
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    // The carry ran past the first digit, or no digit was kept: 9.996 cut to three digits turns
    // 999 into 000, then 1000 with the point one place further, which is 10.00.
    if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    } else {
        ++d.digits[i - 1];
    }
}

// Places before the first digit or after the last read as zero, so callers need not pad.
char digitAt(const Decimal& d, int i) {
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

}  // namespace

// Both written from the exact value, as printf does, without the C library's float formatting,
// which the page would carry for these alone.
void appendJsonNumber(std::string& out, double value, int significant) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {
        out += '0';  // no "-0"
        return;
    }
    if (value < 0) out += '-';
    Decimal d = exactDecimal(std::fabs(value));
    roundTo(d, std::max(significant, 1));
    // The first digit is never zero here, so at least one digit remains.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);  // "%g" drops trailing zeros
    const int size = static_cast<int>(d.digits.size());
    const int exponent = d.point - 1;
    // Decided after rounding, as %g does: with 9 significant digits 123456789 stays plain, while
    // 999999999.9 rounds up to ten places and is written 1e+09.
    if (exponent < -4 || exponent >= std::max(significant, 1)) {
        out += d.digits[0];
        if (size > 1) out += '.' + d.digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int e = std::abs(exponent);
        if (e < 10) out += '0';
        out += std::to_string(e);
    } else if (d.point <= 0) {
        // 0.05 has digits "5" and point -1: one zero goes between the point and the 5.
        out += "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    } else if (d.point >= size) {
        out += d.digits + std::string(static_cast<std::size_t>(d.point - size), '0');
    } else {
        const auto point = static_cast<std::size_t>(d.point);
        out += d.digits.substr(0, point) + '.' + d.digits.substr(point);
    }
}

std::string twoDecimals(double value) {
    // The sign is taken before rounding, so -0.001 gives "-0.00", as printf does.
    std::string out = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return out + "nan";
    if (std::isinf(value)) return out + "inf";
    Decimal d = exactDecimal(std::fabs(value));
    // All digits before the point and two after it; for values below 0.1 the count is smaller, as
    // point is then negative.
    roundTo(d, d.point + 2);
    for (int i = 0; i < d.point; ++i) out += digitAt(d, i);
    if (d.point <= 0) out += '0';
    out += '.';
    out += digitAt(d, d.point);
    out += digitAt(d, d.point + 1);
    return out;
}

// Writes only the members with commas between them; the braces, and any comma before or after, are
// left to the caller.
void appendTraceFields(std::string& out, std::initializer_list<TraceField> fields) {
    bool first = true;
    for (const auto& f : fields) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, f.key);
        out += ':';
        switch (f.kind) {
            case TraceField::Kind::Int:
                out += std::to_string(f.integer);
                break;
            case TraceField::Kind::Real:
                appendJsonNumber(out, f.real);
                break;
            case TraceField::Kind::Bool:
                out += f.integer ? "true" : "false";
                break;
            case TraceField::Kind::Text:
                appendJsonString(out, f.text);
                break;
        }
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    // Members stay in the order of the text, so the first of two equal keys wins. The pointer is
    // into this value's members and lasts no longer than they do.
    for (const auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    // One shared empty value stands in for an absent key, so a chain such as v["a"]["b"] works
    // when "a" is absent. Use find() to tell an absent key from a null.
    static const JsonValue missing;
    const JsonValue* v = find(key);
    return v ? *v : missing;
}

namespace {

// Reads from a view, so the text must outlive the reader. A false from a method means the text is
// malformed, and callers pass it up without putting the cursor back.
class JsonReader {
public:
    explicit JsonReader(std::string_view s) : s_(s) {}

    std::optional<JsonValue> document() {
        JsonValue v;
        if (!value(v, 0)) return std::nullopt;
        space();
        // Only white space may follow the value: "1 2" is refused.
        if (i_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    // Bounds the recursion of value(), so deeply nested text fails instead of using up the stack.
    // The outermost value has depth 0.
    static constexpr int kDeepest = 64;

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    // Does not look at what follows the word: "truex" matches here and fails at the x, where a
    // separator or the end is expected.
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool hex4(unsigned& code) {
        if (i_ + 4 > s_.size()) return false;
        const auto [end, error] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, code, 16);
        // from_chars stops quietly at the first character that is not a hex digit, so the end is
        // checked too: "12g4" would otherwise pass as 0x12.
        if (error != std::errc() || end != s_.data() + i_ + 4) return false;
        i_ += 4;
        return true;
    }
    // The first byte tells the length and each later one carries six bits: 0x20ac becomes e2 82
    // ac.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    bool string(std::string& out) {
        if (!eat('"')) return false;
        while (i_ < s_.size() && s_[i_] != '"') {
            const char c = s_[i_++];
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            unsigned code = 0;
            if (e == 'u') {
                if (!hex4(code)) return false;
                // A pair of surrogates is one character beyond the first 65,536.
                unsigned low = 0;
                // word() and hex4() move the cursor even when no low surrogate follows, so it is
                // put back and that text is read again on its own. The pair d83d, de00 gives
                // 0x1f600.
                const std::size_t back = i_;
                if (code >= 0xd800 && code < 0xdc00 && word("\\u") && hex4(low) && low >= 0xdc00 && low < 0xe000)
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                else
                    i_ = back;
                appendUtf8(out, code);
                continue;
            }
            // The two strings match by position: n is at index 5 in the first and the line feed at
            // index 5 in the second.
            static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
            const auto at = kFrom.find(e);
            if (at == std::string_view::npos) return false;
            out += kTo[at];
        }
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }
    // Up to 19 significant digits into an integer, then a power of ten: a number of up to 15 digits
    // with an exponent of at most 22 either way (the writer's, with its 9) is read exactly, with no
    // call into the C library's strtod, whose code the page would carry only for this.
    bool number(JsonValue& v) {
        const bool negative = i_ < s_.size() && s_[i_] == '-';
        if (negative) ++i_;
        if (!digit()) return false;
        std::uint64_t mantissa = 0;
        int exponent = 0, kept = 0;
        bool whole = true, exact = true;
        const auto take = [&](bool fraction) {
            const auto d = static_cast<std::uint64_t>(s_[i_++] - '0');
            // Nineteen digits always fit in 64 bits. Leading zeros are not counted, so 0.001 uses
            // up one of them.
            if (kept < 19) {
                if (mantissa != 0 || d != 0) ++kept;
                mantissa = mantissa * 10 + d;
                // 12.5 becomes mantissa 125 with exponent -1. Past the limit a digit before the
                // point raises the exponent instead, and one after it changes nothing.
                exponent -= fraction ? 1 : 0;
            } else {
                exact = false;
                exponent += fraction ? 0 : 1;
            }
        };
        if (s_[i_] == '0')
            ++i_;  // no other digit may follow a leading zero
        else
            while (digit()) take(false);
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            whole = false;
            if (!digit()) return false;
            while (digit()) take(true);
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            whole = false;
            const bool down = i_ < s_.size() && s_[i_] == '-';
            if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) ++i_;
            if (!digit()) return false;
            // Capped at each digit, so a long exponent cannot overflow the int.
            int e = 0;
            while (digit()) e = std::min(e * 10 + (s_[i_++] - '0'), 100000);
            exponent += down ? -e : e;
        }
        double scale = 1;
        for (int k = 0; k < std::abs(exponent) && scale < 1e308; ++k) scale *= 10;
        // Divides for negative exponents because 10^k is exact in a double up to k = 22, while 0.1
        // is not: 125 / 10 is rounded once, to 12.5.
        const double magnitude = exponent >= 0 ? static_cast<double>(mantissa) * scale : mantissa / scale;
        v.type = JsonValue::Type::Number;
        v.number = negative ? -magnitude : magnitude;
        constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Only plain whole numbers that fit get an integer: 1.0 and 1e3 set number alone. The
        // negative range reaches one further, and subtracting from zero in unsigned arithmetic
        // avoids the overflow of negating the lowest value.
        if (whole && exact && exponent == 0 && mantissa <= kLargest + (negative ? 1 : 0))
            v.integer = negative ? static_cast<std::int64_t>(0 - mantissa) : static_cast<std::int64_t>(mantissa);
        return true;
    }
    bool value(JsonValue& v, int depth) {
        space();
        if (i_ >= s_.size() || depth > kDeepest) return false;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.type = JsonValue::Type::Object;
            // The empty object is settled first, as the loop demands a member after the brace and
            // after each comma; a trailing comma therefore fails.
            if (eat('}')) return true;
            do {
                std::string key;
                JsonValue member;
                if (!string(key) || !eat(':') || !value(member, depth + 1)) return false;
                v.members.push_back({std::move(key), std::move(member)});
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            ++i_;
            v.type = JsonValue::Type::Array;
            if (eat(']')) return true;
            do {
                JsonValue item;
                if (!value(item, depth + 1)) return false;
                v.items.push_back(std::move(item));
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') {
            v.type = JsonValue::Type::String;
            return string(v.text);
        }
        if (word("true")) {
            v.type = JsonValue::Type::Bool;
            v.boolean = true;
            return true;
        }
        if (word("false")) {
            v.type = JsonValue::Type::Bool;
            // Relies on v being freshly made, with its flag still at the default; null below
            // leaves v wholly untouched for the same reason.
            return true;
        }
        if (word("null")) return true;
        // Whatever is left must be a number; number() refuses anything without a digit at the
        // start or after a minus sign.
        return number(v);
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

// Keys and texts are copied out while reading, so the result does not depend on the text
// afterwards.
std::optional<JsonValue> parseJson(std::string_view text) { return JsonReader(text).document(); }

}  // namespace engine
