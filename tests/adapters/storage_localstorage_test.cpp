// The browser's progress store on a map of items standing in for localStorage: what the player's
// values become as items, what foreign items read as, and writes the browser refuses.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/localstorage/LocalStorageStore.h"

using namespace engine;

namespace {

// Integers are expected as bare decimal text and strings as quoted, escaped text, so the item's
// own form tells the two kinds apart. Each test drives the store through its setters and getters,
// then checks the result by reading back or by looking straight into the map. The map and its
// refusal switch are public so that a test can plant items the store never wrote, or make writes
// fail midway.
class MapItems final : public ItemStorage {
public:
    std::optional<std::string> getItem(const std::string& key) const override {
        const auto it = items.find(key);
        if (it == items.end()) return std::nullopt;
        return it->second;
    }
    bool setItem(const std::string& key, const std::string& value) override {
        // Refusing before the map is touched leaves the previous item in place, which the refusal
        // test relies on.
        if (refuse) return false;
        items[key] = value;
        return true;
    }
    void removeItem(const std::string& key) override { items.erase(key); }

    std::map<std::string, std::string> items;
    bool refuse = false;
};

class LocalStorageStoreTest : public ::testing::Test {
protected:
    // Members are built in order and destroyed in reverse, so items and log must stay above the
    // store that is constructed from them.
    MapItems items;
    Log log;
    LocalStorageStore store{items, log};
};

TEST_F(LocalStorageStoreTest, ValuesRoundTripAndKeepTheirKind) {
    // The explicit length keeps the zero byte and the b after it; built from the bare literal, the
    // string would end at a.
    const std::string nul("a\0b", 3);
    const std::vector<int> ints = {0, 1, -1, 999, INT_MAX, INT_MIN};
    const std::vector<std::string> texts = {
        "", "3", "org.rimwhirl.levels", "say \"hi\"", "back\\slash", "line\nbreak\ttab\r", nul, "ünï ✓ 😀", "\x01\x1f"};
    for (const std::string key : {"LEVEL", "", "it's \"quoted\"", "ünï"}) {
        SCOPED_TRACE("key '" + key + "'");
        EXPECT_FALSE(store.hasKey(key));
        EXPECT_EQ(store.getInt(key, 7), 7);
        for (int value : ints) {
            store.setInt(key, value);
            EXPECT_EQ(store.getInt(key, 12345), value);
            EXPECT_EQ(store.getString(key, "default"), "default");
        }
        for (const auto& text : texts) {
            store.setString(key, text);
            EXPECT_EQ(store.getString(key, "default"), text);
            EXPECT_EQ(store.getInt(key, -5), -5);  // a text "3" is not the integer 3
        }
        EXPECT_TRUE(store.hasKey(key));
        store.deleteKey(key);
        // The second delete meets a key that is already gone and must do nothing.
        store.deleteKey(key);
        EXPECT_FALSE(store.hasKey(key));
        EXPECT_EQ(store.getString(key, "gone"), "gone");
    }
}

TEST_F(LocalStorageStoreTest, ItemsAreWhatTheBrowserShows) {
    // Written at once, in the forms the developer tools show; save() adds nothing.
    store.setInt("LEVEL_PLAYED", 12);
    store.setInt("NUMOFLEVELPLAYED", -1);
    store.setString("__LEADERBOARDID", "org.rimwhirl.levels");
    store.setString("quote", "a\"b\\c\n\x01");
    const std::map<std::string, std::string> expected = {
        {"LEVEL_PLAYED", "12"},
        {"NUMOFLEVELPLAYED", "-1"},
        {"__LEADERBOARDID", "\"org.rimwhirl.levels\""},
        {"quote", "\"a\\\"b\\\\c\\n\\u0001\""},
    };
    // Comparing the whole map also catches stray extra items and any change to the key names.
    EXPECT_EQ(items.items, expected);
    store.save();
    EXPECT_EQ(items.items, expected);
}

TEST_F(LocalStorageStoreTest, ForeignItemsReadAsTheirKindOrAsDefaults) {
    struct Case {
        const char* item;
        // An empty optional means the getter must hand back its default; with both empty, the item
        // exists but reads as neither kind.
        std::optional<int> asInt;
        std::optional<std::string> asText;
    };
    // Only plain decimal integers within int range count, so 007 and +3 are refused. The escaped
    // pair d83d de00 combines to 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, which is f0 9f 98 80 in
    // UTF-8.
    const Case cases[] = {
        {"0", 0, {}},
        {"-2147483648", INT_MIN, {}},
        {"2147483648", {}, {}},  // beyond an int
        {"1.5", {}, {}},
        {" 3", {}, {}},
        {"+3", {}, {}},
        {"007", {}, {}},
        {"-", {}, {}},
        {"", {}, {}},
        {"plain words", {}, {}},
        {"\"\"", {}, ""},
        {"\"\\u00e9\\/\\b\\f\"", {}, "\xc3\xa9/\b\f"},
        {"\"\\ud83d\\ude00\"", {}, "\xf0\x9f\x98\x80"},  // a surrogate pair is one character
        {"\"\\ud83d\"", {}, {}},                         // half of one is not
        {"\"\\ude00\"", {}, {}},
        {"\"\\u12\"", {}, {}},
        {"\"bad \\x escape\"", {}, {}},
        {"\"unterminated", {}, {}},
        {"\"inner \" quote\"", {}, {}},
        {"\"raw\nbreak\"", {}, {}},
        {"\"ends in a backslash\\\"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("item '") + c.item + "'");
        // Planted behind the store's back under one reused key, so a value remembered from the
        // previous case would show up as a failure.
        items.items["k"] = c.item;
        EXPECT_TRUE(store.hasKey("k"));
        // Neither default appears among the cases, so a fallback cannot pass for a parsed value.
        EXPECT_EQ(store.getInt("k", 4242), c.asInt.value_or(4242));
        EXPECT_EQ(store.getString("k", "<default>"), c.asText.value_or("<default>"));
    }
}

TEST_F(LocalStorageStoreTest, RefusedWritesKeepTheOldValueAndWarnOncePerKey) {
    store.setInt("LEVEL", 3);
    items.refuse = true;
    store.setInt("LEVEL", 4);
    store.setString("LEVEL", "x");
    store.setInt("SOUND_ON", 0);
    EXPECT_EQ(store.getInt("LEVEL"), 3);
    EXPECT_FALSE(store.hasKey("SOUND_ON"));

    int warnings = 0;
    // Each matching line adds one: three writes were refused, but two fall on LEVEL, so the count
    // is 2.
    for (const auto& line : log.lines()) warnings += line.find("refused") != std::string::npos;
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(log.contains("\"LEVEL\""));
    EXPECT_TRUE(log.contains("\"SOUND_ON\""));

    // A refusal must not stick: the same key takes writes again once the storage accepts them.
    items.refuse = false;
    store.setInt("LEVEL", 5);
    EXPECT_EQ(store.getInt("LEVEL"), 5);
}

}  // namespace
