#include "engine/platform/LocalSocial.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

const std::string kBoardsKey = "__LOCAL_BOARDS";
std::string bestKey(const std::string& board) { return "__LOCAL_BEST/" + board; }
std::string bestAtKey(const std::string& board) { return "__LOCAL_BEST_AT/" + board; }

std::vector<std::string> splitLines(const std::string& text) {
    // As getline reads them: no empty last line after a final line break.
    std::vector<std::string> out;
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
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - static_cast<int>(era * 400);
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Overlay look, in reference pixels of a 1080 x 1920 canvas.
constexpr Color kBackdrop{0.05f, 0.05f, 0.08f, 0.92f};
constexpr Color kTitle{1.0f, 0.82f, 0.35f, 1};
constexpr Color kRow{1, 1, 1, 1};
constexpr Color kNote{0.75f, 0.75f, 0.8f, 1};
constexpr float kTitleSize = 60, kRowSize = 42, kNoteSize = 34;
constexpr float kTop = 400, kRowStep = 70;
constexpr Color kCard{0.16f, 0.16f, 0.22f, 1};
constexpr float kCardWidth = 960, kCardCorner = 56, kCardPadding = 90;
constexpr int kMaxRows = 10;

Text& line(World& world, Transform& parent, const std::string& text, float y, float size, Color color) {
    auto& o = world.createObject("Line", &parent);
    auto& r = o.addComponent<RectTransform>();
    r.offset = {0, y};
    r.size = {1000, size * 1.4f};
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    return t;
}

}  // namespace

LocalSocial::LocalSocial(KeyValueStore* store, Clock clock) : store_(store), clock_(std::move(clock)) {}

void LocalSocial::attach(World* world) {
    world_ = world;
    overlay_.reset();  // handles must not outlive their world
}

void LocalSocial::authenticate(std::function<void(bool)> done) {
    ++authRequests_;
    pending_.push_back([this, done = std::move(done)] {
        authenticated_ = true;
        if (done) done(true);
    });
}

std::int64_t LocalSocial::nowSeconds() const {
    return clock_ ? clock_()
                  : std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
}

std::string LocalSocial::now() const {
    const std::time_t t = static_cast<std::time_t>(nowSeconds());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

void LocalSocial::reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    const bool known = store_ ? store_->hasKey(bestKey(board)) : memory_.count(board) > 0;
    if (!known || score > bestScore(board)) {
        const std::string at = now();
        if (store_) {
            constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
            store_->setInt(bestKey(board), static_cast<int>(std::clamp(score, lo, hi)));
            store_->setString(bestAtKey(board), at);
            if (!known) {
                const std::string boardsText = store_->getString(kBoardsKey, "");
                store_->setString(kBoardsKey, boardsText + board + "\n");
            }
            store_->save();
        } else {
            if (!known) memoryBoards_.push_back(board);
            memory_[board] = {score, at};
        }
    }
    // After the writes: the trace never tells of a best the store does not hold yet.
    if (world_) world_->trace("leaderboard_reported", {{"score", static_cast<long long>(score)}});
    if (done) pending_.push_back([done = std::move(done)] { done(true); });
}

void LocalSocial::pump() {
    auto ready = std::move(pending_);
    pending_.clear();
    for (auto& f : ready) f();
}

std::int64_t LocalSocial::bestScore(const std::string& board) const {
    if (store_) return store_->getInt(bestKey(board), 0);
    auto it = memory_.find(board);
    return it == memory_.end() ? 0 : it->second.score;
}

std::string LocalSocial::bestTime(const std::string& board) const {
    if (store_) return store_->getString(bestAtKey(board), "");
    auto it = memory_.find(board);
    return it == memory_.end() ? "" : it->second.at;
}

std::vector<std::string> LocalSocial::boards() const {
    return store_ ? splitLines(store_->getString(kBoardsKey, "")) : memoryBoards_;
}

std::string LocalSocial::friendlyDate(const std::string& stamp, std::int64_t nowSeconds) {
    // "YYYY-MM-DD..." read with from_chars: scanf would bring its whole float reader into the page.
    int year = 0, month = 0, day = 0;
    const char *at = stamp.data(), *end = at + stamp.size();
    bool read = true;
    for (int* field : {&year, &month, &day}) {
        const auto [next, error] = std::from_chars(at, end, *field);
        read = read && error == std::errc{} && (field == &day || (next != end && *next == '-'));
        at = next + (next != end);
    }
    if (!read || month < 1 || month > 12 || day < 1 || day > 31) return stamp;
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
    ++leaderboardShown_;
    if (!world_ || overlayUp()) return;
    World& world = *world_;
    world.beginBuild();
    auto& root = world.createObject("Leaderboard overlay");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = kOverlaySortingOrder;
    canvas.keepReferenceWidth = true;  // the rows fit a narrow phone
    auto& backdrop = world.createObject("Backdrop", &root.transform());
    backdrop.addComponent<RectTransform>().stretch = {1, 1};
    backdrop.addComponent<Image>().color = kBackdrop;
    auto& close = backdrop.addComponent<Button>();
    backdrop.addComponent<BackButton>();
    Transform& b = backdrop.transform();
    // Behind the lines (made first) and sized to them once they are placed.
    auto& card = world.createObject("Card", &b);
    auto& cardRect = card.addComponent<RectTransform>();
    auto& cardImage = card.addComponent<Image>();
    cardImage.color = kCard;

    line(world, b, "LEADERBOARD", kTop, kTitleSize, kTitle);
    line(world, b, "Kept on this machine only", kTop - 80, kNoteSize, kNote);
    const std::vector<std::string> all = boards();
    float y = kTop - 200;
    if (all.empty()) {
        line(world, b, "No score yet", y, kRowSize, kRow);
        y -= kRowStep * 2;
    }
    for (std::size_t i = 0; i < all.size() && i < kMaxRows; ++i, y -= kRowStep * 2) {
        line(world, b, "Best level: " + std::to_string(bestScore(all[i])), y, kRowSize, kRow);
        line(world, b, "reached " + friendlyDate(bestTime(all[i]), nowSeconds()), y - kRowStep, kNoteSize, kNote);
    }
    const float closeY = y - kRowStep;
    line(world, b, "Click anywhere or press Escape to close", closeY, kNoteSize, kNote);
    const float top = kTop + kCardPadding, bottom = closeY - kCardPadding;
    cardRect.size = {kCardWidth, top - bottom};
    cardRect.offset = {0, (top + bottom) / 2};
    cardImage.sprite = roundedPanel(cardRect.size, kCardCorner);

    overlay_ = root;
    const Ref<GameObject> self(root);
    close.onClick.addListener([self] {
        if (self) self->world().destroy(*self);
    });
    world.endBuild();
}

}  // namespace engine
