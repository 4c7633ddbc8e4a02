#include "engine/platform/LocalSocial.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <sstream>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

const std::string kBoardsKey = "__LOCAL_BOARDS";
std::string bestKey(const std::string& board) { return "__LOCAL_BEST/" + board; }
std::string bestAtKey(const std::string& board) { return "__LOCAL_BEST_AT/" + board; }

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Overlay look, in reference pixels of a 1080 x 1920 canvas.
constexpr Color kBackdrop{0.05f, 0.05f, 0.08f, 0.92f};
constexpr Color kTitle{1.0f, 0.82f, 0.35f, 1};
constexpr Color kRow{1, 1, 1, 1};
constexpr Color kNote{0.75f, 0.75f, 0.8f, 1};
constexpr float kTitleSize = 60, kRowSize = 42, kNoteSize = 34;
constexpr float kTop = 560, kRowStep = 70;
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

std::string LocalSocial::now() const {
    const std::int64_t seconds =
        clock_ ? clock_()
               : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
    const std::time_t t = static_cast<std::time_t>(seconds);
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

bool LocalSocial::overlayUp() const { return overlay_ && !overlay_->destroyRequested(); }

// The view is one full-screen button: a click anywhere, or the back key, closes it.
void LocalSocial::showLeaderboard() {
    ++leaderboardShown_;
    if (!world_ || overlayUp()) return;
    World& world = *world_;
    world.beginBuild();
    auto& root = world.createObject("Leaderboard overlay");
    root.addComponent<Canvas>().sortingOrder = kOverlaySortingOrder;
    auto& backdrop = world.createObject("Backdrop", &root.transform());
    backdrop.addComponent<RectTransform>().stretch = {1, 1};
    backdrop.addComponent<Image>().color = kBackdrop;
    auto& close = backdrop.addComponent<Button>();
    backdrop.addComponent<BackButton>();
    Transform& b = backdrop.transform();

    line(world, b, "LEADERBOARD", kTop, kTitleSize, kTitle);
    line(world, b, "Best scores kept on this machine only", kTop - 80, kNoteSize, kNote);
    const std::vector<std::string> all = boards();
    float y = kTop - 200;
    if (all.empty()) line(world, b, "No score yet", y, kRowSize, kRow);
    for (std::size_t i = 0; i < all.size() && i < kMaxRows; ++i, y -= kRowStep * 2) {
        line(world, b, all[i] + ": " + std::to_string(bestScore(all[i])), y, kRowSize, kRow);
        line(world, b, "reached " + bestTime(all[i]) + " UTC", y - kRowStep, kNoteSize, kNote);
    }
    line(world, b, "Click anywhere or press Escape to close", -kTop, kNoteSize, kNote);

    overlay_ = root;
    const Ref<GameObject> self(root);
    close.onClick.addListener([self] {
        if (self) self->world().destroy(*self);
    });
    world.endBuild();
}

}  // namespace engine
