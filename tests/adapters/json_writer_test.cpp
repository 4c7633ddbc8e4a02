#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_EQ(Text(std::string("\x01\x1f\x7f", 3)), R"("\u0001\u001f\u007f")");
    EXPECT_EQ(Text("niveau é"), "\"niveau é\"");
    // The browser's stored texts are the same strings.
    EXPECT_EQ(engine::LocalStorageStore::encodeText("a\x7f\n"), Text("a\x7f\n"));
}

TEST(JsonWriter, NumbersHaveNineDigitsAndNoNonFiniteValue) {
    EXPECT_EQ(Number(5.016666666666), "5.01666667");
    EXPECT_EQ(Number(-0.0), "0");
    EXPECT_EQ(Number(std::nan("")), "null");
    EXPECT_EQ(Number(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(Number(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonWriter, TraceFieldsInTheirOrder) {
    std::string out;
    engine::appendTraceFields(out, {{"level", 3}, {"speed", std::nan("")}, {"won", true}, {"scene", "Game"}});
    EXPECT_EQ(out, R"("level":3,"speed":null,"won":true,"scene":"Game")");
    out.clear();
    engine::appendTraceFields(out, {});
    EXPECT_EQ(out, "");
}

}  // namespace
