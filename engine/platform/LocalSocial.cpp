/*
 * Keeps one best score per board in a key-value store and shows them in an overlay. Callbacks of
 * sign-in and score reports are queued, and run only when pump() is called. A report writes the
 * score, its time stamp and, for a new board, the board's name; the overlay later reads the same
 * three back and words the date relative to today. Dates are worked out in UTC by the calendar
 * helpers at the top.
 */
#include "engine/platform/LocalSocial.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/LeaderboardCard.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {

const std::string kBoardsKey = "__LOCAL_BOARDS";
std::string bestKey(const std::string& board) { return "__LOCAL_BEST/" + board; }
std::string bestAtKey(const std::string& board) { return "__LOCAL_BEST_AT/" + board; }

std::vector<std::string> splitLines(const std::string& text) {
    // As getline reads them: no empty last line after a final line break.
    std::vector<std::string> out;
    // When no break is left, find gives npos and min turns it into the text's end, which also ends
    // the loop. "a\nb\n" gives "a" and "b"; an empty text gives nothing.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so that a leap day falls at the end of its year; January and
    // February belong to the year before.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - static_cast<int>(era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days, and 719468 moves the zero to 1970. For 1970-01-01: era
    // 4, year 369 of it, day 306 of that year, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// Rounds down where plain division rounds towards zero: -1 by 86400 gives -1, so a moment before
// 1970 lands on the right day. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

struct CivilDate {
    std::int64_t year;
    int month, day;
};

// The civil date of a day since 1970-01-01, daysFromCivil undone.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const int dayOfEra = static_cast<int>(days - era * 146097);
    // Takes the leap days out before dividing by 365, which keeps the era's last day, 146096, in
    // year 399 rather than 400.
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    return {era * 400 + yearOfEra + (month <= 2), month, day};
}

// Overlay rows, in reference pixels of a 1080 x 1920 canvas (engine/platform/LeaderboardCard.h).
constexpr float kRowSize = 42, kNoteSize = 34;
constexpr float kTop = 400, kRowStep = 70;
constexpr int kMaxRows = 10;

}  // namespace

LocalSocial::LocalSocial(KeyValueStore* store, Clock clock)
    : store_(store ? store : &memory_), clock_(std::move(clock)) {}

void LocalSocial::attach(World* world) {
    world_ = world;
    overlay_.reset();  // handles must not outlive their world
}

void LocalSocial::authenticate(std::function<void(bool)> done) {
    ++authRequests_;
    // authenticated_ changes inside the queued call, so it stays as it was until the next pump().
    pending_.push_back([this, done = std::move(done)] {
        authenticated_ = true;
        if (done) done(true);
    });
}

std::int64_t LocalSocial::nowSeconds() const {
    return clock_
               ? clock_()
               : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
}

// By arithmetic rather than the C library's calendar, which in a browser asks the page's script
// for the time zone and formats in it: milliseconds at a level's start on a phone.
std::string LocalSocial::now() const {
    const std::int64_t t = nowSeconds();
    const std::int64_t days = floorDiv(t, 86400);
    // Lies in 0 to 86399 even for a negative t, because the day was rounded down.
    const int second = static_cast<int>(t - days * 86400);
    const CivilDate date = civilFromDays(days);
    // "YYYY-MM-DD HH:MM:SS", written without printf, whose float formatting would come along.
    const auto two = [](int v) {
        // Right only for 0 to 99, which the month, day and clock values keep to.
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    };
    const std::string year = std::to_string(date.year);
    return year + "-" + two(date.month) + "-" + two(date.day) + " " + two(second / 3600) + ":" + two(second / 60 % 60) +
           ":" + two(second % 60);
}

void LocalSocial::reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    const bool known = store_->hasKey(bestKey(board));
    // A board's first score is stored even when it is zero or negative. An equal score later
    // changes nothing, so the time stays that of the first reaching.
    if (!known || score > bestScore(board)) {
        const std::string at = now();
        constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        // The store takes an int, so a score outside its range is held at the nearest limit.
        store_->setInt(bestKey(board), static_cast<int>(std::clamp(score, lo, hi)));
        store_->setString(bestAtKey(board), at);
        if (!known) {
            const std::string boardsText = store_->getString(kBoardsKey, "");
            // Names are added only with a board's first score, so none is listed twice. Each ends
            // in a line break, so a name must not contain one.
            store_->setString(kBoardsKey, boardsText + board + "\n");
        }
        store_->save();
    }
    // After the writes: the trace never tells of a best the store does not hold yet.
    if (world_) world_->trace("leaderboard_reported", {{"score", static_cast<long long>(score)}});
    if (done) pending_.push_back([done = std::move(done)] { done(true); });
}

void LocalSocial::pump() {
    // The queue is emptied before anything runs, so a callback may queue more work without
    // disturbing this loop; that work waits for the next pump().
    auto ready = std::move(pending_);
    pending_.clear();
    for (auto& f : ready) f();
}

std::int64_t LocalSocial::bestScore(const std::string& board) const { return store_->getInt(bestKey(board), 0); }

std::string LocalSocial::bestTime(const std::string& board) const { return store_->getString(bestAtKey(board), ""); }

std::vector<std::string> LocalSocial::boards() const { return splitLines(store_->getString(kBoardsKey, "")); }

std::string LocalSocial::friendlyDate(const std::string& stamp, std::int64_t nowSeconds) {
    // "YYYY-MM-DD..." read with from_chars: scanf would bring its whole float reader into the page.
    int year = 0, month = 0, day = 0;
    const char *at = stamp.data(), *end = at + stamp.size();
    bool read = true;
    for (int* field : {&year, &month, &day}) {
        const auto [next, error] = std::from_chars(at, end, *field);
        // Year and month must each be followed by a dash; after the day anything may come, such as
        // the time of day.
        read = read && error == std::errc{} && (field == &day || (next != end && *next == '-'));
        // Steps over the separator, but never past the end of the text.
        at = next + (next != end);
    }
    // Text that doesn't read as a date, an empty stamp included, is given back unchanged.
    if (!read || month < 1 || month > 12 || day < 1 || day > 31) return stamp;
    // Counts calendar days in UTC, not spans of 24 hours: a stamp of 23:59 is "yesterday" two
    // minutes later. A stamp in the future gives a negative count and falls through to the full
    // date.
    const std::int64_t ago = floorDiv(nowSeconds, 86400) - daysFromCivil(year, month, day);
    if (ago == 0) return "today";
    if (ago == 1) return "yesterday";
    if (ago > 1 && ago < 7) return std::to_string(ago) + " days ago";
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::to_string(day) + " " + kMonths[month - 1] + " " + std::to_string(year);
}

bool LocalSocial::overlayUp() const { return overlay_ && !overlay_->destroyRequested(); }

// The view is one full-screen button: a click anywhere, or the back key, closes it.
void LocalSocial::showLeaderboard() {
    // Counts every request, even one that opens nothing because no world is attached or the
    // overlay is already up.
    ++leaderboardShown_;
    if (!world_ || overlayUp()) return;
    World& world = *world_;
    world.beginBuild();
    LeaderboardCard card = openLeaderboardCard(world);
    Transform& b = *card.body;
    cardLine(world, b, "LEADERBOARD", kTop, kCardTitleSize, kCardTitle);
    cardLine(world, b, "Kept on this machine only", kTop - 80, kNoteSize, kCardNote);
    const std::vector<std::string> all = boards();
    float y = kTop - 200;
    if (all.empty()) {
        cardLine(world, b, "No score yet", y, kRowSize, kCardRow);
        y -= kRowStep * 2;
    }
    // Each board takes two lines, so y drops by 140 a board. One board leaves y at 60, the same as
    // the "No score yet" line does.
    for (std::size_t i = 0; i < all.size() && i < kMaxRows; ++i, y -= kRowStep * 2) {
        cardLine(world, b, "Best level: " + std::to_string(bestScore(all[i])), y, kRowSize, kCardRow);
        cardLine(world, b, "reached " + friendlyDate(bestTime(all[i]), nowSeconds()), y - kRowStep, kNoteSize,
                 kCardNote);
    }
    const float closeY = y - kRowStep;
    cardLine(world, b, "Click anywhere or press Escape to close", closeY, kNoteSize, kCardNote);
    // The card is sized last, since its bottom depends on how many rows were laid.
    closeLeaderboardCard(card, kTop + kCardPadding, closeY - kCardPadding);
    overlay_ = *card.root;
    world.endBuild();
}

}  // namespace engine
