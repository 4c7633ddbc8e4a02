#include "engine/platform/LocalAds.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/Text.h"

namespace engine {

// Shared by LocalAds and its cards, so that either may go first.
struct LocalAds::State {
    double interstitialReadyAt = 0;  // real seconds
    double rewardedReadyAt = 0;
    bool interstitialUp = false;
    bool rewardedUp = false;
    std::vector<Ref<Button>> buttons;  // of the cards up, oldest first
    long cardSets = -1;                // Time::timeScaleSets() after a card's own last hold
    // Each kind's card, built at its first showing in the scene and hidden when it closes, so
    // that showing it again makes nothing; empty again once a scene load has removed it.
    Ref<GameObject> interstitialCard, rewardedCard;
};

namespace {

// Card look, in reference pixels of a 1080 x 1920 canvas.
constexpr Color kBackdrop{0.06f, 0.06f, 0.09f, 0.94f};
constexpr Color kPanel{0.16f, 0.16f, 0.22f, 1};
constexpr Color kButton{0.95f, 0.95f, 0.98f, 1};
constexpr Color kButtonLabel{0.1f, 0.1f, 0.14f, 1};
constexpr Color kTitle{1.0f, 0.82f, 0.35f, 1};
constexpr Vec2 kPanelSize{940, 900};
constexpr Vec2 kButtonSize{360, 136};  // 44 pixels high on a 360-pixel phone
constexpr float kButtonY = -330;
constexpr float kPanelCorner = 56;  // the button is a pill: its corners are half its height
constexpr float kTitleSize = 60, kLineSize = 40, kCountdownSize = 140;

enum class Kind { Interstitial, Rewarded };

void place(GameObject& o, Vec2 anchor, Vec2 offset, Vec2 size, Vec2 stretch = {}) {
    auto& r = o.addComponent<RectTransform>();
    r.anchor = anchor;
    r.offset = offset;
    r.size = size;
    r.stretch = stretch;
}

Text& label(World& world, Transform& parent, const std::string& text, float y, float size, Color color) {
    auto& o = world.createObject("Line", &parent);
    place(o, {0.5f, 0.5f}, {0, y}, {kPanelSize.x - 40, size * 1.4f});
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    return t;
}

/// One card: counts real time, closes itself or by its button, and holds game time still.
class AdCard : public Component {
public:
    Kind kind = Kind::Interstitial;
    double shownAt = 0;
    double seconds = 3;
    double readyDelay = 1;
    std::shared_ptr<LocalAds::State> state;
    std::function<void(bool)> done;
    Ref<Text> countdown;
    Ref<Button> button;

    void freezeTime() {
        Time& time = world().time();
        restoreScale_ = time.timeScale();
        hold(time);
    }

    /// Shows the card, counting down from now.
    void open() {
        closed_ = false;
        shownAt = world().time().realTime();
        if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(seconds)));
        state->buttons.push_back(button);
        freezeTime();
        gameObject().setActive(true);
    }

    /// Ends the card: by its button (early) or because its time ran out. The card is hidden
    /// for its next showing.
    void close(bool ranOut) {
        if (closed_) return;
        closed_ = true;
        world().time().setTimeScale(restoreScale_);
        const double readyAt = world().time().realTime() + readyDelay;
        if (kind == Kind::Interstitial) {
            state->interstitialUp = false;
            state->interstitialReadyAt = readyAt;
        } else {
            state->rewardedUp = false;
            state->rewardedReadyAt = readyAt;
            world().trace("rewarded_shown", {{"reward", ranOut}});
        }
        std::erase_if(state->buttons, [this](const Ref<Button>& b) { return !b || b == button; });
        std::function<void(bool)> callback = std::move(done);
        if (!gameObject().destroyRequested()) gameObject().setActive(false);
        if (callback) callback(ranOut);
    }

    void onFrame() override {
        const double left = shownAt + seconds - world().time().realTime();
        if (left <= kTimeEpsilon) {
            close(true);
            return;
        }
        if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left - kTimeEpsilon)));
    }

    // After the tweens and their callbacks: whoever else set the time scale during this frame
    // (the set-up of a level, the rate prompt stopping the game, a resume) gets that value back
    // when the card closes, not now; a 0 asked for counts as much as a 1.
    void onGui() override {
        if (closed_) return;
        Time& time = world().time();
        if (time.timeScaleSets() != state->cardSets) {
            restoreScale_ = time.timeScale();
            hold(time);
        }
    }

    void onDestroy() override { close(false); }

private:
    void hold(Time& time) {
        time.setTimeScale(0);
        state->cardSets = time.timeScaleSets();
    }

    float restoreScale_ = 1;
    bool closed_ = false;
};

AdCard& buildCard(World& world, Kind kind, const LocalAds::Timings& timings, std::shared_ptr<LocalAds::State> state) {
    const bool rewarded = kind == Kind::Rewarded;
    world.beginBuild();
    auto& root = world.createObject(rewarded ? "Rewarded video stand-in" : "Advert stand-in");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = LocalAds::kCardSortingOrder;
    canvas.keepReferenceWidth = true;  // the panel fits a narrow phone

    auto& backdrop = world.createObject("Backdrop", &root.transform());
    place(backdrop, {0.5f, 0.5f}, {}, {}, {1, 1});
    auto& shade = backdrop.addComponent<Image>();
    shade.color = kBackdrop;
    shade.raycastTarget = true;  // nothing behind the card takes a press

    auto& panel = world.createObject("Panel", &backdrop.transform());
    place(panel, {0.5f, 0.5f}, {}, kPanelSize);
    auto& panelImage = panel.addComponent<Image>();
    panelImage.color = kPanel;
    panelImage.sprite = roundedPanel(kPanelSize, kPanelCorner);
    Transform& p = panel.transform();

    const double seconds = rewarded ? timings.rewardedSeconds : timings.interstitialSeconds;
    if (rewarded) {
        label(world, p, "REWARDED VIDEO STAND-IN", 340, kTitleSize, kTitle);
        label(world, p, "No advert network is built in:", 220, kLineSize, Color::white());
        label(world, p, "this card stands in for a video.", 160, kLineSize, Color::white());
        label(world, p, "Wait to the end for the reward.", 100, kLineSize, Color::white());
    } else {
        label(world, p, "ADVERT STAND-IN", 340, kTitleSize, kTitle);
        label(world, p, "No advert network is built in:", 220, kLineSize, Color::white());
        label(world, p, "this card only stands in for one.", 160, kLineSize, Color::white());
        label(world, p, "It closes by itself.", 100, kLineSize, Color::white());
    }
    Text& countdown =
        label(world, p, std::to_string(static_cast<int>(std::ceil(seconds))), -80, kCountdownSize, kTitle);

    auto& buttonObject = world.createObject(rewarded ? "Skip" : "Close", &p);
    place(buttonObject, {0.5f, 0.5f}, {0, kButtonY}, kButtonSize);
    auto& buttonImage = buttonObject.addComponent<Image>();
    buttonImage.color = kButton;
    buttonImage.sprite = roundedPanel(kButtonSize, kButtonSize.y / 2);
    auto& button = buttonObject.addComponent<Button>();
    buttonObject.addComponent<BackButton>();  // Escape closes (or skips) as the button does
    auto& caption = world.createObject("Caption", &buttonObject.transform());
    auto& captionText = caption.addComponent<Text>();
    captionText.text = rewarded ? "Skip" : "Close";
    captionText.fontSize = kLineSize;
    captionText.color = kButtonLabel;

    auto& card = root.addComponent<AdCard>();
    card.kind = kind;
    card.shownAt = world.time().realTime();
    card.seconds = seconds;
    card.readyDelay = timings.readyDelaySeconds;
    card.state = std::move(state);
    card.countdown = countdown;
    card.button = button;
    const Ref<AdCard> self(card);
    button.onClick.addListener([self] {
        if (self) self->close(false);
    });
    world.endBuild();
    return card;
}

/// The kind's card of this scene, shown again, or a new one.
AdCard& showCard(World& world, Kind kind, const LocalAds::Timings& timings,
                 const std::shared_ptr<LocalAds::State>& state) {
    Ref<GameObject>& kept = kind == Kind::Rewarded ? state->rewardedCard : state->interstitialCard;
    AdCard* card = kept ? kept->getComponent<AdCard>() : nullptr;
    if (!card) {
        card = &buildCard(world, kind, timings, state);
        kept = card->gameObject();
    }
    card->open();
    return *card;
}

}  // namespace

LocalAds::LocalAds(World& world) : LocalAds(world, Timings{}) {}

LocalAds::LocalAds(World& world, Timings timings)
    : world_(world), timings_(timings), state_(std::make_shared<State>()) {}

LocalAds::~LocalAds() = default;

bool LocalAds::isReadyInterstitial() {
    return !state_->interstitialUp && world_.time().realTime() >= state_->interstitialReadyAt - kTimeEpsilon;
}

bool LocalAds::isReadyRewardedVideo() {
    return !state_->rewardedUp && world_.time().realTime() >= state_->rewardedReadyAt - kTimeEpsilon;
}

void LocalAds::showInterstitial() {
    if (!isReadyInterstitial()) return;
    state_->interstitialUp = true;
    showCard(world_, Kind::Interstitial, timings_, state_);
    world_.trace("interstitial_shown");
}

void LocalAds::showRewardedVideo(std::function<void(bool)> done) {
    if (!isReadyRewardedVideo()) {
        if (done) done(false);
        return;
    }
    state_->rewardedUp = true;
    showCard(world_, Kind::Rewarded, timings_, state_).done = std::move(done);
}

bool LocalAds::cardUp() const { return state_->interstitialUp || state_->rewardedUp; }

Button* LocalAds::cardButtonIn(const World& world) {
    const auto& objects = world.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (const AdCard* card = (*it)->getComponent<AdCard>();
            card && (*it)->activeInHierarchy() && !(*it)->destroyRequested() && card->button)
            return card->button.get();
    return nullptr;
}

Button* LocalAds::cardButton() const {
    for (auto it = state_->buttons.rbegin(); it != state_->buttons.rend(); ++it)
        if (*it && !(*it)->gameObject().destroyRequested()) return it->get();
    return nullptr;
}

}  // namespace engine
