#include "engine/social/online/OnlineSocial.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/LeaderboardCard.h"
#include "engine/input/Input.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// The names "Change name" goes through, each with a number of the player's own.
const char* const kNames[] = {"Amber Comet",  "Cobalt Finch", "Jade Lantern",
                              "Silver Otter", "Coral Rocket", "Ivory Falcon"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

// The card's look, in reference pixels of a 1080 x 1920 canvas, as the local board's.
constexpr Color kButton{0.95f, 0.95f, 0.98f, 1};
constexpr Color kButtonLabel{0.1f, 0.1f, 0.14f, 1};
constexpr float kRowSize = 40;
constexpr float kTop = 560, kRowStep = 64;
constexpr Vec2 kButtonSize{420, 120};

void place(GameObject& o, Vec2 offset, Vec2 size, Vec2 stretch = {}) {
    auto& r = o.addComponent<RectTransform>();
    r.offset = offset;
    r.size = size;
    r.stretch = stretch;
}

std::string standingLine(const BoardStanding& s) {
    return std::to_string(s.rank) + ". " + s.name + "   level " + std::to_string(s.best);
}

}  // namespace

OnlineSocial::OnlineSocial(KeyValueStore* store, const std::string& url, std::string board)
    : store_(store), local_(store), board_(std::move(board)), client_(url, kRequestSeconds) {
    worker_ = std::thread([this] { work(); });
}

// A request still on its way when the time is up is cut off: its socket is shut from here.
OnlineSocial::~OnlineSocial() {
    std::unique_lock lock(mutex_);
    giveUpAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(kExitSeconds * 1000));
    wake_.notify_all();
    const bool done = idle_.wait_until(lock, *giveUpAt_, [this] { return workerDone_; });
    lock.unlock();
    if (!done) client_.stop();
    worker_.join();
    // A player made after the last pump() is kept all the same: the next run is that player.
    if (std::optional<BoardPlayer> player = std::move(unstoredPlayer_)) keepPlayer(*player);
    attach(nullptr);
}

void OnlineSocial::attach(World* world) {
    world_ = world;
    local_.attach(world);
    overlay_.reset();  // handles must not outlive their world
}

void OnlineSocial::ask(Request request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    wake_.notify_one();
}

// At the end, what is still queued gets what is left of kExitSeconds, each request at most that.
void OnlineSocial::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return giveUpAt_ || !requests_.empty(); });
        if (requests_.empty()) break;
        if (giveUpAt_) {
            const double left = std::chrono::duration<double>(*giveUpAt_ - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            client_.setTimeout(left);
        }
        Request request = std::move(requests_.front());
        requests_.pop_front();
        busy_ = true;
        lock.unlock();
        Answer answer = request(client_);
        lock.lock();
        busy_ = false;
        if (answer) answers_.push_back(std::move(answer));
        if (requests_.empty()) idle_.notify_all();
    }
    requests_.clear();
    workerDone_ = true;
    idle_.notify_all();
}

void OnlineSocial::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return requests_.empty() && !busy_; });
}

void OnlineSocial::pump() {
    std::vector<Answer> arrived = std::move(due_);
    due_.clear();
    {
        std::lock_guard lock(mutex_);
        for (Answer& a : answers_) arrived.push_back(std::move(a));
        answers_.clear();
    }
    for (Answer& a : arrived) a();
    local_.pump();
}

std::string OnlineSocial::token() const { return store_ ? store_->getString(kTokenKey, "") : ""; }
std::string OnlineSocial::playerName() const { return store_ ? store_->getString(kNameKey, "") : ""; }
std::string OnlineSocial::playerId() const { return store_ ? store_->getString(kPlayerKey, "") : ""; }

void OnlineSocial::keepPlayer(const BoardPlayer& player) {
    {
        std::lock_guard lock(mutex_);
        unstoredPlayer_.reset();
    }
    if (!store_) return;
    store_->setString(kPlayerKey, player.id);
    store_->setString(kTokenKey, player.token);
    store_->setString(kNameKey, player.name);
    store_->save();
}

void OnlineSocial::forgetPlayer() {
    authenticated_ = false;
    if (!store_) return;
    for (const std::string* key : {&kPlayerKey, &kTokenKey, &kNameKey}) store_->deleteKey(*key);
    store_->save();
}

void OnlineSocial::authenticate(std::function<void(bool)> done) {
    if (done) signInWaiters_.push_back(std::move(done));
    if (signingIn_) return;
    signingIn_ = true;
    // A stored player signs in without a request, at the next pump() as an answer would.
    if (!token().empty()) {
        due_.push_back([this] { signedIn(std::nullopt); });
        return;
    }
    ask([this](BoardClient& client) -> Answer {
        std::optional<BoardPlayer> player = client.signIn();
        if (player) {
            std::lock_guard lock(mutex_);
            unstoredPlayer_ = player;
        }
        return [this, player] { signedIn(player); };
    });
}

void OnlineSocial::signedIn(const std::optional<BoardPlayer>& player) {
    signingIn_ = false;
    if (player) keepPlayer(*player);
    authenticated_ = !token().empty();
    auto waiters = std::move(signInWaiters_);
    signInWaiters_.clear();
    for (auto& w : waiters) w(authenticated_);
}

void OnlineSocial::reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    local_.reportScore(score, board, nullptr);
    board_ = board;
    ask([this, score, board, token = token(), done = std::move(done)](BoardClient& client) -> Answer {
        // The server keeps the best only: a score that does not beat one it took says nothing new,
        // and not sending it keeps a player's repeated level starts clear of its rate limit.
        std::int64_t& taken = taken_[token + "/" + board];
        const BoardClient::Outcome outcome =
            score <= taken ? BoardClient::Outcome::Ok : client.report(token, board, score);
        if (outcome == BoardClient::Outcome::Ok) taken = std::max(taken, score);
        return [this, outcome, token, done] {
            if (outcome == BoardClient::Outcome::Unauthorized && token == this->token()) forgetPlayer();
            if (done) done(outcome == BoardClient::Outcome::Ok);
        };
    });
}

bool OnlineSocial::overlayUp() const { return overlay_ && !overlay_->destroyRequested(); }

void OnlineSocial::showLeaderboard() {
    if (!world_ || overlayUp()) return;
    buildCard({"LEADERBOARD", "Loading"}, false);
    fetchCard();
}

void OnlineSocial::fetchCard() {
    const std::string board = board_;
    ask([this, board, token = token()](BoardClient& client) -> Answer {
        BoardClient::Outcome outcome{};
        std::optional<BoardPage> page = client.fetch(token, board, kTopRows, &outcome);
        const bool unknown = outcome == BoardClient::Outcome::Unauthorized;
        if (unknown) page = client.fetch("", board, kTopRows);
        return [this, board, token, unknown, page = std::move(page)] {
            if (unknown && token == this->token()) forgetPlayer();
            if (!overlayUp()) return;
            std::vector<std::string> lines{"LEADERBOARD"};
            if (!page) {
                lines.push_back("Offline: best level " + std::to_string(local_.bestScore(board)) + " on this device");
                return buildCard(lines, false);
            }
            if (page->entries.empty()) lines.push_back("No score yet");
            for (const BoardStanding& s : page->entries) lines.push_back(standingLine(s));
            const std::string name = playerName();
            if (page->me)
                lines.push_back("You: " + standingLine(*page->me));
            else if (!name.empty())
                lines.push_back("You: " + name + ", no level yet");
            buildCard(lines, !name.empty());
        };
    });
}

// The whole card is made again for each answer: the old one goes at the end of the frame.
void OnlineSocial::buildCard(const std::vector<std::string>& lines, bool nameButton) {
    World& world = *world_;
    if (overlayUp()) world.destroy(*overlay_);
    cardLines_ = lines;
    world.beginBuild();
    LeaderboardCard card = openLeaderboardCard(world);
    Transform& b = *card.body;

    float y = kTop;
    for (std::size_t i = 0; i < lines.size(); ++i, y -= kRowStep)
        cardLine(world, b, lines[i], i == 0 ? y + 20 : y, i == 0 ? kCardTitleSize : kRowSize,
                 i == 0 ? kCardTitle : kCardRow);
    if (nameButton) {
        y -= kButtonSize.y / 2;
        auto& buttonObject = world.createObject("Change name", &b);
        place(buttonObject, {0, y}, kButtonSize);
        auto& image = buttonObject.addComponent<Image>();
        image.color = kButton;
        image.sprite = roundedPanel(kButtonSize, kButtonSize.y / 2);
        auto& button = buttonObject.addComponent<Button>();
        auto& caption = world.createObject("Caption", &buttonObject.transform());
        place(caption, {}, {}, {1, 1});
        auto& text = caption.addComponent<Text>();
        text.text = "Change name";
        text.fontSize = kRowSize;
        text.color = kButtonLabel;
        // The card can outlive this object in its world; its button then does nothing.
        button.onClick.addListener([this, alive = std::weak_ptr<int>(alive_)] {
            if (alive.lock()) changeName();
        });
        y -= kButtonSize.y / 2;
    }
    closeLeaderboardCard(card, kTop + kCardPadding, y - kCardPadding / 2);
    overlay_ = *card.root;
    world.endBuild();
}

bool OnlineSocial::pressChangeName() {
    if (!overlayUp()) return false;
    std::vector<UiElement> elements;
    collectUiElements(*world_, world_->input().screenWidth(), world_->input().screenHeight(), elements);
    for (const UiElement& e : elements) {
        if (e.object->name() != "Change name" || e.object->destroyRequested()) continue;
        Button* hit = uiHitTest(*world_, e.frame.screenRect().centre());
        if (!hit) return false;
        hit->click();
        return true;
    }
    return false;
}

void OnlineSocial::changeName() {
    const std::string id = playerId();
    const std::string name =
        std::string(kNames[nameTurn_++ % kNameCount]) + " " + std::to_string(10 + std::hash<std::string>{}(id) % 90);
    ask([this, name, token = token()](BoardClient& client) -> Answer {
        std::optional<std::string> kept = client.rename(token, name);
        return [this, kept = std::move(kept)] {
            if (kept && store_) {
                store_->setString(kNameKey, *kept);
                store_->save();
            }
            if (overlayUp()) fetchCard();
        };
    });
}

}  // namespace engine
