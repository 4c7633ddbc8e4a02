/*
 * Turns the program's arguments into an Options record or a single error line. A Parser walks the
 * arguments once, matches each name and lets a helper for the value's type read it, either after
 * '=' or from the next argument, which moves the shared index on. The first error stops the walk
 * and is the one reported. The checks between options run only after a walk without errors, so
 * they may rely on values that belong together being set.
 */
#include "app/Cli.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace app {
namespace {

// The product of two sides at this limit, 268435456, still fits an int.
constexpr int kMaxScreenSide = 16384;     // pixels
constexpr double kMaxSeconds = 1e9;       // about 30 years of simulated play
// Past a level's number of squares every further failure leaves one dark square; a million keeps
// the layout's arithmetic far from the int limit.
constexpr int kMaxFailures = 1000000;
// A picture is held some five times over while drawn and encoded (about 340 MB at this size).
constexpr long long kMaxPicturePixels = 4096LL * 4096;
// The last level of the game: --certify goes no further.
constexpr int kLastLevel = 999;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A whole number in decimal, optionally negative; nothing else around it.
enum class IntStatus { Ok, NotNumber, OutOfRange };

// Ok means the text is one number from end to end; on any other status out may hold a partial
// value and must not be used. from_chars skips no spaces and takes no plus sign, so " 5" and "+5"
// are NotNumber. "12abc" parses as 12 but stops at the a, short of last, and is refused too. For
// an int, "3000000000" is OutOfRange.
template <class T>
IntStatus parseWhole(std::string_view text, T& out) {
    if (text.empty()) return IntStatus::NotNumber;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) return IntStatus::OutOfRange;
    if (ec != std::errc() || ptr != last) {
        // "-5" for an unsigned value parses as nothing: call it out of range, not garbage.
        if constexpr (std::is_unsigned_v<T>) {
            long long probe = 0;
            // Reading the text again as a signed number only chooses the status: "-5" gives a
            // probe of -5, and a negative number too long for long long comes back as
            // result_out_of_range. "-5x" stops before last and stays NotNumber.
            const auto [p2, e2] = std::from_chars(first, last, probe);
            if ((e2 == std::errc() && p2 == last && probe < 0) || e2 == std::errc::result_out_of_range)
                return IntStatus::OutOfRange;
        }
        return IntStatus::NotNumber;
    }
    return IntStatus::Ok;
}

// One parser serves one command line, since run() does not clear the result or failuresGiven_. Its
// views point into the caller's arguments, while the texts put in the result are copies, so the
// result may outlive the arguments.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    ParseResult run() {
        // The index is a member because value() moves it past an argument taken as a value: with
        // --level 5 --trace the loop visits positions 0 and 2.
        for (i_ = 0; i_ < args_.size() && result_.ok(); ++i_) one(args_[i_]);
        if (result_.ok()) crossCheck();
        return result_;
    }

private:
    // Keeps the first message and drops later ones, so a helper can call this without asking
    // whether something failed before it.
    void fail(std::string_view option, const std::string& what) {
        if (result_.ok()) result_.error = std::string(option) + ": " + what;
    }

    // The value of a valued option: after '=' or the next argument.
    std::optional<std::string_view> value(std::string_view option) {
        // An inline value wins even when it is empty: --data-dir= yields an empty text, which the
        // caller has to judge.
        if (inlineValue_) return inlineValue_;
        // A next argument starting with -- counts as an option, so --script --trace lacks a value.
        // A single dash passes, which lets --seed -5 reach the number check. A value that itself
        // starts with -- can still be given after '='.
        if (i_ + 1 >= args_.size() || args_[i_ + 1].starts_with("--")) {
            fail(option, "needs a value");
            return std::nullopt;
        }
        return args_[++i_];
    }

    // T decides what overflows, and min and max narrow the range further. --level 0 parses but
    // fails the range check here, while --level 3000000000 already fails in parseWhole, so its
    // message names no range.
    template <class T>
    std::optional<T> whole(std::string_view option, T min, T max) {
        const auto text = value(option);
        if (!text) return std::nullopt;
        T v{};
        switch (parseWhole(*text, v)) {
            case IntStatus::NotNumber: fail(option, "not a whole number: " + quoted(*text)); return std::nullopt;
            case IntStatus::OutOfRange: fail(option, "out of range: " + quoted(*text)); return std::nullopt;
            case IntStatus::Ok: break;
        }
        if (v < min || v > max) {
            fail(option, "out of range: " + quoted(*text) + " (from " + std::to_string(min) + " to " +
                             std::to_string(max) + ")");
            return std::nullopt;
        }
        return v;
    }

    std::optional<double> seconds(std::string_view option) {
        const auto text = value(option);
        if (!text) return std::nullopt;
        double v = 0;
        const char* last = text->data() + text->size();
        const auto [ptr, ec] = std::from_chars(text->data(), last, v);
        // A ptr short of last catches a unit, as in 5s. from_chars also reads the word nan, which
        // is no use as a time and is refused here.
        if (text->empty() || ec == std::errc::invalid_argument || ptr != last || std::isnan(v)) {
            fail(option, "not a number of seconds: " + quoted(*text));
            return std::nullopt;
        }
        // inf parses without an error and is stopped by the comparison with kMaxSeconds. 1e999 has
        // all its text consumed, so it gets past the check above and is reported here through ec.
        // 0 and 1e9 themselves are accepted.
        if (ec == std::errc::result_out_of_range || v < 0 || !(v <= kMaxSeconds)) {
            fail(option, "out of range: " + quoted(*text) + " (seconds from 0 to 1e9)");
            return std::nullopt;
        }
        return v;
    }

    std::optional<std::string> text(std::string_view option) {
        const auto v = value(option);
        if (!v) return std::nullopt;
        // Covers both --json= and an empty next argument, so a text option that is set after a
        // good parse is never empty.
        if (v->empty()) {
            fail(option, "needs a value");
            return std::nullopt;
        }
        return std::string(*v);
    }

    void screen(std::string_view option) {
        const auto v = value(option);
        if (!v) return;
        // The split is at the first x: 1080x1920 gives 1080 and 1920, while 10x20x30 leaves 20x30
        // for the height and is refused. A side too large for an int gets the same message, as any
        // status but Ok counts.
        const auto x = v->find_first_of("xX");
        int w = 0, h = 0;
        if (x == std::string_view::npos || parseWhole(v->substr(0, x), w) != IntStatus::Ok ||
            parseWhole(v->substr(x + 1), h) != IntStatus::Ok) {
            fail(option, "expected WIDTHxHEIGHT in pixels, e.g. 1080x1920: " + quoted(*v));
            return;
        }
        if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide) {
            fail(option, "out of range: " + quoted(*v) + " (each side from 1 to " + std::to_string(kMaxScreenSide) +
                             ")");
            return;
        }
        result_.options.screenWidth = w;
        result_.options.screenHeight = h;
    }

    void leaderboard(std::string_view option) {
        const auto url = text(option);
        if (!url) return;
        // Only the scheme is looked at, and only in lower case; the rest of the address is kept as
        // given.
        if (!url->starts_with("http://") && !url->starts_with("https://")) {
            fail(option, "expected an address such as http://127.0.0.1:8080: " + quoted(*url));
            return;
        }
        result_.options.leaderboardUrl = url;
    }

    void one(std::string_view arg) {
        Options& o = result_.options;
        // Without this reset the 5 of --level=5 would also be handed to a later --seed 7, because
        // value() prefers an inline value.
        inlineValue_.reset();
        // The one short form is rewritten before the test for --, which would refuse it.
        if (arg == "-h") arg = "--help";
        if (!arg.starts_with("--")) {
            fail(arg, "unexpected argument (options start with --; see --help)");
            return;
        }
        std::string_view name = arg;
        // Only the first '=' splits, so an inline value may contain more of them. A value given as
        // an argument of its own does not come through here, as value() has already stepped over
        // it.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue_ = arg.substr(eq + 1);
        }

        // A flag refuses any inline value, so --trace=no is an error and not a way to switch
        // tracing off.
        const auto flag = [&](bool& target) {
            if (inlineValue_) fail(name, "takes no value");
            target = true;
        };
        constexpr int kIntMax = std::numeric_limits<int>::max();
        constexpr auto kSeedMax = std::numeric_limits<std::uint64_t>::max();
        constexpr auto kFramesMax = std::numeric_limits<long long>::max();

        // A value that fails to parse has already set the error, so what it leaves behind is moot.
        if (name == "--help") flag(o.help);
        else if (name == "--version") flag(o.version);
        else if (name == "--headless") flag(o.headless);
        else if (name == "--autoplay") flag(o.autoplay);
        else if (name == "--trace") flag(o.trace);
        else if (name == "--no-ads") flag(o.noAds);
        else if (name == "--verbose") flag(o.verbose);
        else if (name == "--data-dir") o.dataDir = text(name);
        else if (name == "--script") o.scriptFile = text(name);
        else if (name == "--leaderboard") leaderboard(name);
        else if (name == "--screenshot") o.screenshotFile = text(name);
        else if (name == "--describe") o.describeFile = text(name);
        else if (name == "--seed") o.seed = whole<std::uint64_t>(name, 0, kSeedMax);
        else if (name == "--max-seconds") o.maxSeconds = seconds(name);
        else if (name == "--at") o.screenshotAt = seconds(name);
        else if (name == "--level") o.level = whole<int>(name, 1, kIntMax);
        else if (name == "--until-level") o.untilLevel = whole<int>(name, 1, kIntMax);
        else if (name == "--dump-level") o.dumpLevel = whole<int>(name, 0, kIntMax);
        else if (name == "--frames") o.frames = whole<long long>(name, 0, kFramesMax);
        else if (name == "--failures") {
            // failures is a plain int that starts at 0, so --failures 0 would look the same as no
            // option; failuresGiven_ lets crossCheck tell them apart.
            o.failures = whole<int>(name, 0, kMaxFailures).value_or(0);
            failuresGiven_ = true;
        }
        else if (name == "--screen") screen(name);
        else if (name == "--certify") {
            // --certify 3 7 takes two values, each moving i_ on by one. The second is read only
            // after a good first, and a missing one is an error, so a walk without errors leaves
            // both ends set or both empty.
            o.certifyFrom = whole<int>(name, 1, kLastLevel);
            inlineValue_.reset();  // --certify=FROM TO: the second value is the next argument
            if (o.certifyFrom) o.certifyTo = whole<int>(name, 1, kLastLevel);
        }
        else if (name == "--json") o.jsonFile = text(name);
        else if (name == "--record") o.recordFile = text(name);
        else if (name == "--replay") o.replayFile = text(name);
        else fail(name, "unknown option (see --help)");
    }

    // Combinations that make no sense, checked once every option is known.
    void crossCheck() {
        const Options& o = result_.options;
        // Help and version pass with any combination, provided each option parsed on its own.
        if (o.help || o.version) return;
        // This is one chain, so the first clash in this order is the one reported. The optionals
        // are tested for being set, not for their value: --seed 0 still clashes with --replay.
        // certifyTo is read without a test because a good parse sets it together with certifyFrom.
        if (failuresGiven_ && !o.dumpLevel) fail("--failures", "only goes with --dump-level");
        else if (o.scriptFile && o.autoplay) fail("--script", "cannot be combined with --autoplay");
        else if (o.jsonFile && !o.certifyFrom) fail("--json", "only goes with --certify");
        else if (o.certifyFrom && *o.certifyTo < *o.certifyFrom)
            fail("--certify", "FROM comes after TO: " + std::to_string(*o.certifyFrom) + " " +
                                  std::to_string(*o.certifyTo));
        else if (o.replayFile && (o.scriptFile || o.autoplay || o.recordFile || o.seed || o.level))
            fail("--replay", "plays the file's own input, seed and level: no --script, --autoplay, --record, "
                             "--seed or --level");
        else if (o.screenshotFile && !o.screenshotAt) fail("--screenshot", "needs --at T");
        else if (o.describeFile && !o.screenshotAt) fail("--describe", "needs --at T");
        else if (o.screenshotAt && !o.screenshotFile && !o.describeFile)
            fail("--at", "only goes with --screenshot or --describe");
        else if (o.screenshotFile) {
            const std::string& f = *o.screenshotFile;
            // The length test keeps f.size() - 4 from wrapping round on a short name, which gets
            // an empty ext and is refused. Mixed case such as .Png is refused as well.
            const std::string ext = f.size() >= 4 ? f.substr(f.size() - 4) : "";
            // The limit on each side would let 16384x16384 through, sixteen times the cap on a
            // picture; 4096x4096 is exactly at the cap and passes. The cap applies only with
            // --headless, the mode whose screen these two sides describe.
            const long long pixels = static_cast<long long>(o.screenWidth) * o.screenHeight;
            if (ext != ".png" && ext != ".PNG") fail("--screenshot", "the file name must end in .png: " + quoted(f));
            else if (o.headless && pixels > kMaxPicturePixels)
                fail("--screenshot", "a picture of " + std::to_string(o.screenWidth) + "x" +
                                         std::to_string(o.screenHeight) + " is too large (at most " +
                                         std::to_string(kMaxPicturePixels) + " pixels, e.g. 4096x4096)");
        }
    }

    std::span<const std::string_view> args_;
    std::size_t i_ = 0;
    // The text after '=' in the current argument; set but empty means the argument ended at the
    // '='.
    std::optional<std::string_view> inlineValue_;
    bool failuresGiven_ = false;
    ParseResult result_;
};

}  // namespace

ParseResult ParseCommandLine(std::span<const std::string_view> args) { return Parser(args).run(); }

// Counting from 1 leaves out the program name, and an argc of 0 or 1 gives an empty list, which
// parses to the defaults. The views point into argv, and the vector holding them lives until the
// parse returns.
ParseResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseCommandLine(std::span<const std::string_view>(args));
}

// The limits are repeated here by hand and have to change with their constants: 999 is kLastLevel,
// 16777216 is kMaxPicturePixels, 1000000 is kMaxFailures and the 20 attempts are kMaxAttempts in
// Certify.h. The raw string closes after a line break, which supplies the final newline.
std::string HelpText() {
    return R"(Usage: rimwhirl [options]

Hold a finger down to rise towards the ring, lift it to fall back. Slash every light square;
a dark one ends the attempt.

Options:
  --help, -h           show this text and exit
  --version            show the version and exit
  --data-dir DIR       where progress is kept (default: $RIMWHIRL_DATA_DIR, else
                       $XDG_DATA_HOME/rimwhirl, else ~/.local/share/rimwhirl)
  --seed S             seed of every random draw, a whole number from 0 to 2^64-1
  --level N            start at level N instead of the last level played (N is stored
                       as the last level played, as starting it would)
  --headless           no window and no sound: frames of exactly 1/60 s, as fast as possible
  --screen WxH         screen size in pixels for --headless (default 1080x1920)
  --max-seconds T      stop after T seconds of simulated time
  --frames N           stop after N frames
  --until-level N      stop with exit status 0 as soon as level N starts; status 3 when
                       --max-seconds or --frames runs out first
  --script FILE        scripted touches, one per line: <seconds> press|release [x y],
                       and focus: <seconds> hide|show (at most 4 MB)
  --autoplay           let the built-in player play
  --trace              one JSON object per line on stdout for every game event
  --screenshot F.png   write the frame at --at T seconds to a PNG file (headless, at most
                       16777216 pixels: 4096x4096)
  --describe F.json    write what is on screen at --at T seconds as JSON: buttons, texts,
                       squares and the runner, boxes in pixels from the top-left
  --at T               the simulated time of --screenshot and --describe
  --leaderboard URL    keep the leaderboard on the board server at URL, e.g.
                       http://192.168.1.20:8080 (default: $RIMWHIRL_LEADERBOARD_URL, else
                       the local board kept in the progress file)
  --no-ads             never show adverts
  --verbose            engine log lines on stderr (warnings always go there)
  --certify FROM TO    let the built-in player prove levels FROM to TO (1 to 999) winnable,
                       at most 20 attempts each, on every core; status 4 when one is not won
  --json FILE          with --certify: write each level's result as JSON to FILE
  --record FILE        write every frame's duration and input to FILE, with the seed, the
                       level and the screen size (the window records to last-run.replay in
                       the data folder unless told otherwise)
  --replay FILE        play a recorded run again, headless: the same frames and input
  --dump-level N       print level N's parameters and one layout as JSON and exit; the
                       stored progress is not touched
  --failures F         failures in a row assumed by --dump-level, from 0 to 1000000
                       (default 0)

Exit status: 0 done, 1 a file or device could not be used, 2 bad arguments or script,
3 --until-level not reached, 4 --certify: a level not won.
)";
}

}  // namespace app
