/*
 * Checks the JSON text the engine writes and reads. The writer tests compare strings with literals
 * or, for numbers, with what snprintf gives for thousands of fixed, stepped and random doubles.
 * The reader tests parse a sample page, feed the writer's output back through the parser, and list
 * texts it must refuse. The tests share no state, and the random generator has a fixed seed, so a
 * failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/storage/localstorage/LocalStorageStore.h"

namespace {

std::string Text(std::string_view s) {
    std::string out;
    engine::appendJsonString(out, s);
    return out;
}

std::string Number(double value) {
    std::string out;
    engine::appendJsonNumber(out, value);
    return out;
}

TEST(JsonWriter, EscapesWhatJsonCannotHoldAndPassesUtf8) {
    EXPECT_EQ(Text("say \"hi\"\\"), R"("say \"hi\"\\")");
    EXPECT_EQ(Text("a\nb\tc\rd"), R"("a\nb\tc\rd")");
    // JSON would allow 0x7f unescaped; the writer escapes it like the control characters below
    // 0x20.
    EXPECT_EQ(Text(std::string("\x01\x1f\x7f", 3)), R"("\u0001\u001f\u007f")");
    EXPECT_EQ(Text("niveau é"), "\"niveau é\"");
    // The browser's stored texts are the same strings.
    EXPECT_EQ(engine::LocalStorageStore::encodeText("a\x7f\n"), Text("a\x7f\n"));
}

TEST(JsonWriter, NumbersHaveNineDigitsAndNoNonFiniteValue) {
    // Nine significant digits, not nine decimals: one before the point leaves eight after it.
    EXPECT_EQ(Number(5.016666666666), "5.01666667");
    EXPECT_EQ(Number(-0.0), "0");
    // JSON has no spelling for NaN or the infinities, so null takes their place.
    EXPECT_EQ(Number(std::nan("")), "null");
    EXPECT_EQ(Number(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(Number(-std::numeric_limits<double>::infinity()), "null");
}

// Numbers as printf writes them ("%.2f", and "%.*g" for the JSON numbers), exact halves (ties to
// even) and values just beside them included, over the whole range of doubles.
TEST(JsonWriter, NumbersAsPrintfWritesThem) {
    const auto printf2 = [](double v) {
        // The longest text is the lowest double: a sign, 309 digits, the point and two decimals,
        // 313 characters before the terminator.
        char text[400];
        std::snprintf(text, sizeof text, "%.2f", v);
        return std::string(text);
    };
    const auto printfG = [](double v, int significant) {
        char text[64];
        // v == 0 also holds for -0.0, which printf would write as "-0" while the JSON writer drops
        // the sign. printf2 has no such step, so twoDecimals must keep it: "-0.00".
        std::snprintf(text, sizeof text, "%.*g", significant, v == 0 ? 0.0 : v);
        return std::string(text);
    };
    // 0.125 and 0.375 are exact ties and go to the even digit, 0.12 and 0.38. The double nearest
    // 2.675 lies just below it, so the right answer is 2.67.
    std::vector<double> values = {0.0, -0.0, 0.005, 0.015, 0.125, 0.375, 2.675, 1.005, -1.125, 0.995, 99.995, 1e-300,
                                  4503599627370495.5, 0x1p52, 0x1p53 + 2, 1e300, -1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Walks the values with a 5 in the third decimal, where rounding to two turns. Few are exact
    // ties in binary, so both neighbouring doubles are tried too.
    for (double half = 0.005; half < 1000; half += 0.01)
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9),
                         std::ldexp(std::round(std::ldexp(half, 3)), -3)})  // a multiple of 1/8: a half
            values.push_back(v);
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        // Random bits reach every exponent, from tiny to huge; the uniform draw below adds
        // ordinary magnitudes. NaN is left out because printf's text for it varies between
        // platforms.
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isnan(v)) values.push_back(v);
        values.push_back(std::uniform_real_distribution<double>(-5000, 5000)(random));
    }
    // Values around the points where %g changes form: 0.0001 stays plain but 1e-5 takes an
    // exponent, and at nine digits 9.9999999995 carries over to 10.
    for (double v : {1e-5, 0.0001, 123456789.0, 1234567890.0, 1234567895.0, 0.000123456789, 5e-324, 9.9999999995})
        values.push_back(v);
    for (double v : values) {
        ASSERT_EQ(engine::twoDecimals(v), printf2(v)) << v;
        // Infinities are compared for twoDecimals only, since the JSON writer gives null where
        // printf gives inf.
        if (!std::isfinite(v)) continue;
        for (int significant : {1, 4, 6, 9, 17}) {
            std::string out;
            engine::appendJsonNumber(out, v, significant);
            ASSERT_EQ(out, printfG(v, significant)) << v << " to " << significant;
        }
    }
}

TEST(JsonWriter, TraceFieldsInTheirOrder) {
    std::string out;
    engine::appendTraceFields(out, {{"level", 3}, {"speed", std::nan("")}, {"won", true}, {"scene", "Game"}});
    // The fields come without surrounding braces, which are left to the caller.
    EXPECT_EQ(out, R"("level":3,"speed":null,"won":true,"scene":"Game")");
    out.clear();
    engine::appendTraceFields(out, {});
    EXPECT_EQ(out, "");
}

// What the reader takes from a board server's answer, and what it refuses.
TEST(JsonReader, ReadsWhatTheWriterWritesAndRefusesWhatIsNotJson) {
    const auto page = engine::parseJson(
        R"( {"total": 2, "entries": [{"rank": 1, "name": "Jade \u00e9\ud83d\ude00\n", "best": 9}], "x": -1.5e2,)"
        R"( "big": 9223372036854775807, "past": 9223372036854775808, "ok": true, "none": null} )");
    ASSERT_TRUE(page);
    EXPECT_EQ((*page)["total"].integer, 2);
    const engine::JsonValue& first = (*page)["entries"].items.at(0);
    EXPECT_EQ(first["name"].text, "Jade \u00e9\U0001F600\n");
    EXPECT_EQ(first["best"].integer, 9);
    EXPECT_EQ((*page)["x"].number, -150);
    // -1.5e2 equals the whole number -150, yet its spelling with a fraction and exponent keeps it
    // from counting as an integer.
    EXPECT_FALSE((*page)["x"].isInteger());
    EXPECT_EQ((*page)["big"].integer, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE((*page)["past"].isInteger());  // a number still, not a whole one that fits
    EXPECT_TRUE((*page)["ok"].boolean);
    EXPECT_EQ((*page)["none"].type, engine::JsonValue::Type::Null);
    // An absent key reads as Null, so by type it looks the same as an explicit null.
    EXPECT_EQ((*page)["missing"].type, engine::JsonValue::Type::Null);
    EXPECT_EQ(engine::parseJson(Text("a\"\\\x7f\t"))->text, "a\"\\\x7f\t");
    // What the writer writes comes back as the same double.
    for (double x : {5.01666667, -0.0025, 1e22, 123456789.0, 0.1, 3e-7})
        EXPECT_EQ(engine::parseJson(Number(x))->number, x) << Number(x);
    EXPECT_EQ(engine::parseJson("1E+2")->number, 100);
    EXPECT_EQ(engine::parseJson("-9223372036854775808")->integer, std::numeric_limits<std::int64_t>::min());

    // Each text breaks the grammar somewhere, such as a trailing comma, a leading zero, a raw line
    // break inside a string or a second value after the first.
    for (const char* bad : {"", "{", R"({"a" 1})", R"({"a": 1,})", "[1 2]", "01x", "+1", ".5", "nan", R"("\x")",
                            R"("\u12")", "\"a\nb\"", "{} {}", "tru", "1.", "1e", "-", "01", "1.e2"})
        EXPECT_FALSE(engine::parseJson(bad)) << bad;
    EXPECT_TRUE(engine::parseJson(std::string(64, '[') + std::string(64, ']')));
    // Lacking its closing brackets, this text is invalid anyway; what matters is that the parser
    // returns a refusal instead of exhausting the stack.
    EXPECT_FALSE(engine::parseJson(std::string(100000, '['))) << "nesting without end";
}

}  // namespace
