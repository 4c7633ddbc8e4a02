#pragma once
// The social interface on a leaderboard server (BoardApi.h), whichever way its requests travel
// (engine/platform/BoardTransport.h): every request is sent at once and returns at once; its
// answer comes at a later pump(), which the session calls once per frame, so no frame ever waits
// on the network.
//
// - Sign-in: the player's id, token and name, from one POST /v1/players, stay in the progress
//   store as "__BOARD_PLAYER", "__BOARD_TOKEN" and "__BOARD_NAME"; with them stored a sign-in
//   needs no request. Sign-ins asked for while one is on its way share its answer. The token is a
//   secret: it is never logged or traced. A server that no longer knows it (401) forgets it, and
//   the next sign-in makes a new player.
// - A report is also kept as this device's best (LocalSocial's keys and its
//   "leaderboard_reported" trace), then sent; done(true) when the server took it. One that does
//   not beat a score the server already took from this run is answered without a request, and one
//   that does not beat a report still on its way gets that report's answer.
// - At destruction the answers still to come get at most kExitSeconds (the transport's finish());
//   they tell no one, but a player signed in since the last pump() is still stored.
// - The leaderboard view is a card in the attached world: "Loading" at first, then the board's top
//   10 and the player's own rank, or "Offline: best level N on this device" when the server cannot
//   be reached; its "Change name" button gives the player the next of a few generated names. A
//   click anywhere else or the back key closes it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/platform/BoardTransport.h"
#include "engine/platform/LocalSocial.h"
#include "engine/platform/Social.h"
#include "engine/social/online/BoardApi.h"

namespace engine {

class GameObject;
class KeyValueStore;
class World;

class OnlineSocial : public Social {
public:
    static inline const std::string kPlayerKey = "__BOARD_PLAYER";
    static inline const std::string kTokenKey = "__BOARD_TOKEN";
    static inline const std::string kNameKey = "__BOARD_NAME";
    static constexpr double kRequestSeconds = 3;  // the longest a request waits while playing
    static constexpr double kExitSeconds = 1.5;   // for what is still queued at the end
    static constexpr int kTopRows = 10;

    /// store (which must outlive this object) keeps the player and the device's bests; board is
    /// the one the card shows until a score is reported to another.
    OnlineSocial(KeyValueStore* store, std::unique_ptr<BoardTransport> transport, std::string board);
    ~OnlineSocial() override;
    OnlineSocial(const OnlineSocial&) = delete;
    OnlineSocial& operator=(const OnlineSocial&) = delete;

    void attach(World* world) override;
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override;
    void showLeaderboard() override;
    void pump() override;

    /// Waits until every request sent so far has been answered (the answers still wait for pump()).
    /// For tests and tools, on a transport that can wait; a frame never calls it.
    void waitIdle() { transport_->waitIdle(); }
    bool overlayUp() const;
    /// The card's lines, top to bottom (empty without a card).
    std::vector<std::string> cardLines() const { return overlayUp() ? cardLines_ : std::vector<std::string>{}; }
    /// A press at the middle of the card's "Change name" button, as the player's would land: what
    /// the UI has in front there is clicked. False without a card showing the button.
    bool pressChangeName();
    std::string playerName() const;
    std::string playerId() const;

private:
    using Done = std::function<void(bool)>;
    /// The highest report on its way to a board, and those waiting for its answer.
    struct Asked {
        std::int64_t score = 0;
        std::shared_ptr<std::vector<Done>> riders;
    };
    void signedIn(const std::optional<BoardPlayer>& player);
    void keepPlayer(const BoardPlayer& player);
    void forgetPlayer();
    std::string token() const;
    void fetchCard();
    void showPage(const std::string& board, const std::optional<BoardPage>& page);
    void buildCard(const std::vector<std::string>& lines, bool nameButton);
    void changeName();

    KeyValueStore* store_;
    LocalSocial local_;  // the device's bests
    std::string board_;
    World* world_ = nullptr;
    bool authenticated_ = false;
    bool signingIn_ = false;
    bool closing_ = false;  // answers at destruction tell no one
    std::vector<Done> signInWaiters_;
    std::vector<std::function<void()>> due_;     // answers known without a request, for the next pump()
    std::map<std::string, std::int64_t> taken_;  // the best the server took, by token and board
    std::map<std::string, Asked> asked_;         // by token and board
    int nameTurn_ = 0;
    Ref<GameObject> overlay_;
    std::vector<std::string> cardLines_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the card's button holds it weakly
    std::unique_ptr<BoardTransport> transport_;              // last: its answers point at the rest
};

}  // namespace engine
