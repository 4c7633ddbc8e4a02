/*
 * Runs sign-in, score reports and the leaderboard card on top of an asynchronous transport. A
 * public call changes the state and sends a request whose callback finishes the work when pump()
 * delivers it; answers already known go through due_ and arrive the same way, so a caller never
 * hears back inside its own call. The stored token ties the parts together: sign-in writes it,
 * reports and fetches send it, and an Unauthorized answer to either removes it. Callbacks hold a
 * plain this, so the destructor finishes the transport while the other members still stand.
 */
#include "engine/social/online/OnlineSocial.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LeaderboardCard.h"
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
    // Rank 3 with a best of 17 reads "3. Jade Lantern 42   level 17".
    return std::to_string(s.rank) + ". " + s.name + "   level " + std::to_string(s.best);
}

}  // namespace

OnlineSocial::OnlineSocial(KeyValueStore* store, std::unique_ptr<BoardTransport> transport, std::string board)
    : store_(store), local_(store), board_(std::move(board)), transport_(std::move(transport)) {}

OnlineSocial::~OnlineSocial() {
    // Must come before finish(), which runs the callbacks still due: they read closing_ to know
    // that they may no longer touch the card or call anyone.
    closing_ = true;
    transport_->finish(kExitSeconds);
    attach(nullptr);
}

void OnlineSocial::attach(World* world) {
    world_ = world;
    local_.attach(world);
    overlay_.reset();  // handles must not outlive their world
}

void OnlineSocial::pump() {
    // The list is moved out before it is walked, since an answer may call authenticate() or
    // reportScore() and add to due_. What is added then waits for the next pump().
    std::vector<std::function<void()>> due = std::move(due_);
    due_.clear();
    for (auto& answer : due) answer();
    transport_->pump();
    local_.pump();
}

// Without a store these three read as empty, the same as having no player.
std::string OnlineSocial::token() const { return store_ ? store_->getString(kTokenKey, "") : ""; }
std::string OnlineSocial::playerName() const { return store_ ? store_->getString(kNameKey, "") : ""; }
std::string OnlineSocial::playerId() const { return store_ ? store_->getString(kPlayerKey, "") : ""; }

void OnlineSocial::keepPlayer(const BoardPlayer& player) {
    if (!store_) return;
    store_->setString(kPlayerKey, player.id);
    store_->setString(kTokenKey, player.token);
    store_->setString(kNameKey, player.name);
    store_->save();
}

void OnlineSocial::forgetPlayer() {
    authenticated_ = false;
    if (!store_) return;
    // Only the player's own keys go; the bests that local_ keeps on the device stay.
    for (const std::string* key : {&kPlayerKey, &kTokenKey, &kNameKey}) store_->deleteKey(*key);
    store_->save();
}

void OnlineSocial::authenticate(Done done) {
    // The callback joins the list before the check, so a call made during a sign-in is answered
    // with it and sends no second request.
    if (done) signInWaiters_.push_back(std::move(done));
    if (signingIn_) return;
    signingIn_ = true;
    // A stored player signs in without a request, at the next pump() as an answer would.
    if (!token().empty()) {
        due_.push_back([this] { signedIn(std::nullopt); });
        return;
    }
    transport_->send(board_api::signIn(), [this](const BoardResponse& response) {
        const std::optional<BoardPlayer> player = board_api::player(response);
        if (closing_) {
            if (player) keepPlayer(*player);  // the next run is that player
            return;
        }
        signedIn(player);
    });
}

void OnlineSocial::signedIn(const std::optional<BoardPlayer>& player) {
    signingIn_ = false;
    if (player) keepPlayer(*player);
    // The store decides, not the argument: nullopt means success when a token was already stored
    // and failure when a new sign-in brought no player. Without a store nothing can be kept, so
    // the result is false.
    authenticated_ = !token().empty();
    // The waiters are moved out and signingIn_ is already false, so a callback may start another
    // sign-in without disturbing this loop.
    auto waiters = std::move(signInWaiters_);
    signInWaiters_.clear();
    for (auto& w : waiters) w(authenticated_);
}

void OnlineSocial::reportScore(std::int64_t score, const std::string& board, Done done) {
    // The device's best is kept first and whatever the server says; the null callback leaves done
    // to the server's answer alone.
    local_.reportScore(score, board, nullptr);
    board_ = board;
    const std::string token = this->token();
    // With the token in the key, a new player does not inherit what the server took from an
    // earlier one.
    const std::string key = token + "/" + board;
    // The server keeps the best only: a score that does not beat one it took, or one on its way,
    // says nothing new, and not sending it keeps a player's repeated level starts clear of its
    // rate limit.
    if (score <= taken_[key]) {
        if (done) due_.push_back([done = std::move(done)] { done(true); });
        return;
    }
    // With 9 on its way, a report of 8 waits for the answer to 9, while 10 is sent by itself and
    // takes over the entry in asked_.
    if (auto on = asked_.find(key); on != asked_.end() && score <= on->second.score) {
        if (done) on->second.riders->push_back(std::move(done));
        return;
    }
    auto riders = std::make_shared<std::vector<Done>>();
    if (done) riders->push_back(std::move(done));
    asked_[key] = {score, riders};
    transport_->send(board_api::report(token, board, score),
                     [this, score, token, key, riders](const BoardResponse& response) {
                         if (closing_) return;
                         const board_api::Outcome outcome = board_api::outcome(response);
                         if (outcome == board_api::Outcome::Ok) taken_[key] = std::max(taken_[key], score);
                         // The shared list tells which report the entry belongs to. If 10 replaced
                         // 9 while 9 was on its way, the answer to 9 must leave the entry of 10 in
                         // place.
                         if (auto on = asked_.find(key); on != asked_.end() && on->second.riders == riders)
                             asked_.erase(on);
                         // The player may have changed since the report was sent; a refusal of the
                         // old token must not wipe the new player.
                         if (outcome == board_api::Outcome::Unauthorized && token == this->token()) forgetPlayer();
                         // No entry in asked_ leads to this list any more, so a callback that
                         // reports again cannot lengthen it during the walk.
                         for (Done& d : *riders) d(outcome == board_api::Outcome::Ok);
                     });
}

// A destroyed card stays in the world until the frame ends, but counts as gone from the moment its
// destruction is asked for.
bool OnlineSocial::overlayUp() const { return overlay_ && !overlay_->destroyRequested(); }

void OnlineSocial::showLeaderboard() {
    if (!world_ || overlayUp()) return;
    // The card has to be up before the request goes out, because showPage() drops an answer that
    // finds no card.
    buildCard({"LEADERBOARD", "Loading"}, false);
    fetchCard();
}

void OnlineSocial::fetchCard() {
    // Both are copied for the callback: a report may change board_, and a sign-in the token,
    // before the answer comes.
    const std::string board = board_, token = this->token();
    transport_->send(board_api::fetch(token, board, kTopRows), [this, board, token](const BoardResponse& response) {
        if (closing_) return;
        // A token the server does not know is forgotten, and the board asked for again without it.
        if (board_api::outcome(response) == board_api::Outcome::Unauthorized && !token.empty()) {
            if (token == this->token()) forgetPlayer();
            // The second answer goes to the card whatever it is, so a refusal leads to one more
            // request and not to a loop.
            transport_->send(board_api::fetch("", board, kTopRows), [this, board](const BoardResponse& again) {
                if (!closing_) showPage(board, board_api::page(again));
            });
            return;
        }
        showPage(board, board_api::page(response));
    });
}

void OnlineSocial::showPage(const std::string& board, const std::optional<BoardPage>& page) {
    // The player may have closed the card meanwhile. This check also vouches for world_ in
    // buildCard(), as attach() drops the card whenever the world changes.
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
    // Only a player with a stored name gets the button.
    buildCard(lines, !name.empty());
}

// The whole card is made again for each answer: the old one goes at the end of the frame.
void OnlineSocial::buildCard(const std::vector<std::string>& lines, bool nameButton) {
    World& world = *world_;
    if (overlayUp()) world.destroy(*overlay_);
    cardLines_ = lines;
    world.beginBuild();
    LeaderboardCard card = openLeaderboardCard(world);
    Transform& b = *card.body;

    // The title sits at 580 and the rows at 496, 432 and so on, 64 apart. The loop leaves y one
    // step below the last line, where the button or the card's edge follows.
    float y = kTop;
    for (std::size_t i = 0; i < lines.size(); ++i, y -= kRowStep)
        cardLine(world, b, lines[i], i == 0 ? y + 20 : y, i == 0 ? kCardTitleSize : kRowSize,
                 i == 0 ? kCardTitle : kCardRow);
    if (nameButton) {
        // Half the button's height is taken off before placing it and half after. With two lines y
        // is 432 here, the button is placed at 372, and y ends at 312.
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
        // After a rebuild in the same frame the old card's button is still in the world under the
        // same name, so those about to go are passed over.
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
    // The remainder is 0 to 89, so the number runs from 10 to 99 and stays the same for one id
    // during a run. A remainder of 27 gives "Amber Comet 37", then "Cobalt Finch 37"; the seventh
    // press starts the list again.
    const std::string name =
        std::string(kNames[nameTurn_++ % kNameCount]) + " " + std::to_string(10 + std::hash<std::string>{}(id) % 90);
    transport_->send(board_api::rename(token(), name), [this](const BoardResponse& response) {
        if (closing_) return;
        // The server's form of the name is stored, not the one asked for; when it took none, the
        // old name stays.
        if (const std::optional<std::string> kept = board_api::name(response); kept && store_) {
            store_->setString(kNameKey, *kept);
            store_->save();
        }
        // Fetching again brings the new name into the board's rows as well as the player's own
        // line.
        if (overlayUp()) fetchCard();
    });
}

}  // namespace engine
