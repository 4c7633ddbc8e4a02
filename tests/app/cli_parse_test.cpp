// The command line's parser: good arguments reach the options, bad ones give one line naming
// the option (main turns that into exit status 2).
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "app/Cli.h"

namespace {

// Runs the parser on a plain list of arguments, with no program name in front. The vector lives
// only until the return, but the views in it point at string literals, which last for the whole
// run.
app::ParseResult parse(std::vector<std::string_view> args) {
    return app::ParseCommandLine(std::span<const std::string_view>(args));
}

TEST(CliParse, DefaultsWithNoArguments) {
    const auto r = parse({});
    // ASSERT rather than EXPECT: if the parse was refused, the options below mean nothing, so the
    // test stops and prints the parser's message.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.screenWidth, 1080);
    EXPECT_EQ(r.options.screenHeight, 1920);
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.level);
    EXPECT_FALSE(r.options.dumpLevel);
    EXPECT_EQ(r.options.failures, 0);
}

TEST(CliParse, GoodArgumentsReachTheOptions) {
    // Mixes both ways of giving a value, "--level=7" and "--seed N". The seed is 2^64 - 1, the
    // largest that fits 64 unsigned bits; one more is refused in the table of bad arguments.
    const auto r = parse({"--headless", "--data-dir", "/tmp/d", "--seed", "18446744073709551615", "--max-seconds",
                          "12.5", "--level=7", "--screen", "720x1280", "--script", "s.txt", "--until-level", "9",
                          "--trace", "--frames", "0", "--no-ads", "--verbose"});
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless && o.trace && o.noAds && o.verbose);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    // Exact comparison is fine here, since 12.5 has an exact binary form.
    EXPECT_EQ(o.maxSeconds, 12.5);
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.untilLevel, 9);
    EXPECT_EQ(o.frames, 0);

    // --failures needs --dump-level beside it, or the parse is refused. A seed of 0 is a valid
    // value, and level 1000 lies above the 999 that --certify stops at.
    const auto d = parse({"--dump-level", "1000", "--failures", "3", "--seed", "0"});
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.options.dumpLevel, 1000);
    EXPECT_EQ(d.options.failures, 3);
    EXPECT_EQ(d.options.seed, 0u);

    // --screenshot and --at go together, as either alone is refused here. --autoplay is tried in
    // this call because it clashes with the --script used above.
    const auto s = parse({"--screenshot", "a.png", "--at", "2", "--autoplay", "--level", "3", "--level", "4"});
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.options.screenshotFile, "a.png");
    EXPECT_EQ(s.options.screenshotAt, 2.0);
    EXPECT_TRUE(s.options.autoplay);
    EXPECT_EQ(s.options.level, 4) << "the last of a repeated option wins";
    // 4096 x 4096 is 16777216 pixels, exactly the most a picture may have; the bad cases go one
    // column further, to 4097x4096.
    EXPECT_TRUE(parse({"--headless", "--screen", "4096x4096", "--screenshot", "a.png", "--at", "1"}).ok());

    // --certify takes two values: "=3" supplies the first and the next argument the second.
    const auto c = parse({"--certify=3", "999", "--json", "c.json", "--record", "r.replay"});
    ASSERT_TRUE(c.ok()) << c.error;
    EXPECT_EQ(c.options.certifyFrom, 3);
    EXPECT_EQ(c.options.certifyTo, 999);
    EXPECT_EQ(c.options.jsonFile, "c.json");
    EXPECT_EQ(c.options.recordFile, "r.replay");
    EXPECT_EQ(parse({"--replay", "r.replay", "--trace"}).options.replayFile, "r.replay");
}

TEST(CliParse, HelpAndVersionSkipTheCombinationChecks) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    // Without --help, "--failures 2" is an error because --dump-level is absent. Here --help comes
    // last and still lifts that check.
    EXPECT_TRUE(parse({"--failures", "2", "--help"}).ok());
}

// Feeds each row to the parser on its own and compares the whole message, so a change of wording
// or of a limit in the parser must be repeated in this table.
TEST(CliParse, BadArgumentsNameTheOptionAndTheProblem) {
    struct Case {
        std::vector<std::string_view> args;
        std::string_view error;  // the whole line, without the program name
    };
    // Near neighbours show where one message gives way to another. "-3" is taken as a value and
    // fails on range, while "--headless" after --level leaves the value missing. A number too big
    // for its type, such as 99999999999 for --level, is out of range with no limits quoted. "nan"
    // is not a number, but "inf" is one out of range. For --screen, "0x100" reads as width 0 and
    // height 100, not as hexadecimal.
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus: unknown option (see --help)"},
        {{"--leaderboard", "board.example:8080"},
         "--leaderboard: expected an address such as http://127.0.0.1:8080: \"board.example:8080\""},
        {{"level"}, "level: unexpected argument (options start with --; see --help)"},
        {{"--level"}, "--level: needs a value"},
        {{"--level", "--headless"}, "--level: needs a value"},
        {{"--level", "x"}, "--level: not a whole number: \"x\""},
        {{"--level", "2.5"}, "--level: not a whole number: \"2.5\""},
        {{"--level", "0"}, "--level: out of range: \"0\" (from 1 to 2147483647)"},
        {{"--level", "99999999999"}, "--level: out of range: \"99999999999\""},
        {{"--until-level", "-3"}, "--until-level: out of range: \"-3\" (from 1 to 2147483647)"},
        {{"--dump-level", "-1"}, "--dump-level: out of range: \"-1\" (from 0 to 2147483647)"},
        {{"--dump-level", "3", "--failures", "-1"}, "--failures: out of range: \"-1\" (from 0 to 1000000)"},
        {{"--dump-level", "3", "--failures", "1000001"}, "--failures: out of range: \"1000001\" (from 0 to 1000000)"},
        {{"--seed", "-1"}, "--seed: out of range: \"-1\""},
        {{"--seed", "18446744073709551616"}, "--seed: out of range: \"18446744073709551616\""},
        {{"--seed", "0x10"}, "--seed: not a whole number: \"0x10\""},
        {{"--max-seconds", "-1"}, "--max-seconds: out of range: \"-1\" (seconds from 0 to 1e9)"},
        {{"--max-seconds", "nan"}, "--max-seconds: not a number of seconds: \"nan\""},
        {{"--max-seconds", "inf"}, "--max-seconds: out of range: \"inf\" (seconds from 0 to 1e9)"},
        {{"--max-seconds", "5s"}, "--max-seconds: not a number of seconds: \"5s\""},
        {{"--frames", "-2"}, "--frames: out of range: \"-2\" (from 0 to 9223372036854775807)"},
        {{"--screen", "1080"}, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1080x1920: \"1080\""},
        {{"--screen", "1080x"}, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1080x1920: \"1080x\""},
        {{"--screen", "axb"}, "--screen: expected WIDTHxHEIGHT in pixels, e.g. 1080x1920: \"axb\""},
        {{"--screen", "0x100"}, "--screen: out of range: \"0x100\" (each side from 1 to 16384)"},
        {{"--screen", "-5x100"}, "--screen: out of range: \"-5x100\" (each side from 1 to 16384)"},
        {{"--data-dir="}, "--data-dir: needs a value"},
        {{"--trace=yes"}, "--trace: takes no value"},
        {{"--failures", "2"}, "--failures: only goes with --dump-level"},
        {{"--script", "a", "--autoplay"}, "--script: cannot be combined with --autoplay"},
        {{"--screenshot", "a.png"}, "--screenshot: needs --at T"},
        {{"--at", "1"}, "--at: only goes with --screenshot or --describe"},
        {{"--describe", "d.json"}, "--describe: needs --at T"},
        {{"--screenshot", "a.jpg", "--at", "1"}, "--screenshot: the file name must end in .png: \"a.jpg\""},
        {{"--headless", "--screen", "16384x16384", "--screenshot", "a.png", "--at", "1"},
         "--screenshot: a picture of 16384x16384 is too large (at most 16777216 pixels, e.g. 4096x4096)"},
        {{"--headless", "--screen", "4097x4096", "--screenshot", "a.png", "--at", "1"},
         "--screenshot: a picture of 4097x4096 is too large (at most 16777216 pixels, e.g. 4096x4096)"},
        {{"--certify", "1"}, "--certify: needs a value"},
        {{"--certify", "0", "5"}, "--certify: out of range: \"0\" (from 1 to 999)"},
        {{"--certify", "1", "1000"}, "--certify: out of range: \"1000\" (from 1 to 999)"},
        {{"--certify", "9", "3"}, "--certify: FROM comes after TO: 9 3"},
        {{"--json", "c.json"}, "--json: only goes with --certify"},
        {{"--replay", "r", "--seed", "1"},
         "--replay: plays the file's own input, seed and level: no --script, --autoplay, --record, --seed or --level"},
        {{"--level", "x", "--bogus"}, "--level: not a whole number: \"x\""},  // the first error wins
    };
    // The checks inside are EXPECT, so one failing row does not hide the rows after it.
    for (const auto& c : cases) {
        std::string joined;
        // Rebuilds the command line as text, so that a failure shows which row it came from.
        for (auto a : c.args) joined += std::string(a) + " ";
        const auto r = parse(c.args);
        EXPECT_FALSE(r.ok()) << joined;
        EXPECT_EQ(r.error, c.error) << joined;
    }
}

}  // namespace
