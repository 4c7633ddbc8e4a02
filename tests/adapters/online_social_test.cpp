// The online social interface on a transport the test answers by hand: what it sends, and what it
// makes of the answers, whichever way the requests travel (HTTP on desktop, fetch in a browser).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/BoardTransport.h"
#include "engine/social/online/OnlineSocial.h"
#include "engine/storage/MemoryStore.h"

namespace {

using engine::BoardRequest;
using engine::BoardResponse;
using engine::OnlineSocial;

const std::string kBoard = "levels";
const std::string kToken(64, 'a');
const std::string kPlayer = R"({"player": 12, "token": ")" + kToken + R"(", "name": "Amber Comet 42"})";

/// Keeps what is sent; answer() makes an answer arrive, which pump() then delivers.
class HandTransport final : public engine::BoardTransport {
public:
    struct Sent {
        BoardRequest request;
        Answered answered;
        bool done = false;
    };
    std::vector<Sent>* sent;
    std::vector<std::pair<BoardResponse, Answered>> arrived;

    explicit HandTransport(std::vector<Sent>* log) : sent(log) {}
    void send(BoardRequest request, Answered answered) override {
        sent->push_back({std::move(request), std::move(answered)});
    }
    void pump() override {
        auto now = std::move(arrived);
        arrived.clear();
        for (auto& [response, answered] : now) answered(response);
    }
    void finish(double) override { pump(); }
};

class OnlineSocialOnHand : public ::testing::Test {
protected:
    OnlineSocialOnHand() {
        auto transport = std::make_unique<HandTransport>(&sent_);
        hand_ = transport.get();
        online_ = std::make_unique<OnlineSocial>(&store_, std::move(transport), kBoard);
    }

    void answer(std::size_t i, int status, const std::string& body = "{}") {
        ASSERT_LT(i, sent_.size());
        ASSERT_FALSE(sent_[i].done) << "answered twice";
        sent_[i].done = true;
        hand_->arrived.emplace_back(BoardResponse{status, body}, sent_[i].answered);
    }

    void signIn() {
        online_->authenticate({});
        answer(sent_.size() - 1, 201, kPlayer);
        online_->pump();
        ASSERT_TRUE(online_->isAuthenticated());
    }

    engine::MemoryStore store_;
    std::vector<HandTransport::Sent> sent_;
    HandTransport* hand_ = nullptr;
    std::unique_ptr<OnlineSocial> online_;
};

TEST_F(OnlineSocialOnHand, SignsInOnceAndSendsTheTokenOnlyAsTheBearer) {
    std::vector<bool> answers;
    online_->authenticate([&](bool ok) { answers.push_back(ok); });
    online_->authenticate([&](bool ok) { answers.push_back(ok); });
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].request.method + " " + sent_[0].request.path, "POST /v1/players");
    answer(0, 201, kPlayer);
    EXPECT_TRUE(answers.empty());  // answers wait for pump()
    online_->pump();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(store_.getString(OnlineSocial::kPlayerKey, ""), "12");
    EXPECT_EQ(store_.getString(OnlineSocial::kTokenKey, ""), kToken);
    EXPECT_EQ(online_->playerName(), "Amber Comet 42");

    online_->reportScore(5, kBoard, {});
    ASSERT_EQ(sent_.size(), 2u);
    const BoardRequest& report = sent_[1].request;
    EXPECT_EQ(report.method + " " + report.path + " " + report.body, "POST /v1/boards/levels/scores {\"score\":5}");
    EXPECT_EQ(report.token, kToken);
    EXPECT_EQ(report.path.find(kToken), std::string::npos);
    EXPECT_EQ(report.body.find(kToken), std::string::npos);
}

// A level start reports three times: one request carries them, and a score the server took
// answers later ones at or below it without any request.
TEST_F(OnlineSocialOnHand, ReportsThatBeatNothingNewShareOneRequest) {
    signIn();
    std::vector<std::string> answers;
    const auto note = [&](const std::string& what) {
        return [&answers, what](bool ok) { answers.push_back(what + (ok ? " ok" : " failed")); };
    };
    for (const char* what : {"3a", "3b", "3c"}) online_->reportScore(3, kBoard, note(what));
    ASSERT_EQ(sent_.size(), 2u);  // the sign-in and one report
    online_->reportScore(4, kBoard, note("4"));
    ASSERT_EQ(sent_.size(), 3u);
    online_->reportScore(2, kBoard, note("2"));  // rides on the 4
    ASSERT_EQ(sent_.size(), 3u);

    answer(1, 0);  // the 3 gets no answer
    answer(2, 200, R"({"best": 4, "rank": 1})");
    online_->pump();
    EXPECT_EQ(answers, (std::vector<std::string>{"3a failed", "3b failed", "3c failed", "4 ok", "2 ok"}));

    answers.clear();
    online_->reportScore(4, kBoard, note("4 again"));
    online_->reportScore(1, "other", note("elsewhere"));
    ASSERT_EQ(sent_.size(), 4u);  // only the other board's
    online_->pump();
    EXPECT_EQ(answers, (std::vector<std::string>{"4 again ok"}));
}

// A token the server does not know (another server's, or a reset board): the report fails and the
// player is forgotten; the card asks again without it and still shows the board.
TEST_F(OnlineSocialOnHand, ATokenTheServerRefusesIsForgottenAndTheCardStillShows) {
    engine::World world;
    online_->attach(&world);
    signIn();
    std::vector<bool> answers;
    online_->reportScore(6, kBoard, [&](bool ok) { answers.push_back(ok); });
    answer(1, 401, R"({"error": "unknown token"})");
    online_->pump();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(online_->isAuthenticated());
    EXPECT_FALSE(store_.hasKey(OnlineSocial::kTokenKey));

    store_.setString(OnlineSocial::kTokenKey, kToken);  // as left by an earlier run
    online_->showLeaderboard();
    EXPECT_EQ(online_->cardLines(), (std::vector<std::string>{"LEADERBOARD", "Loading"}));
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[2].request.method + " " + sent_[2].request.path, "GET /v1/boards/levels?limit=10");
    EXPECT_EQ(sent_[2].request.token, kToken);
    answer(2, 401);
    online_->pump();
    ASSERT_EQ(sent_.size(), 4u);
    EXPECT_EQ(sent_[3].request.token, "");
    answer(3, 200, R"({"board": "levels", "total": 1, "entries": [{"rank": 1, "name": "Jade Lantern 7", "best": 9}]})");
    online_->pump();
    EXPECT_EQ(online_->cardLines(), (std::vector<std::string>{"LEADERBOARD", "1. Jade Lantern 7   level 9"}));
    EXPECT_FALSE(store_.hasKey(OnlineSocial::kTokenKey));
    online_->attach(nullptr);
}

// At the end the answers still to come tell no one, but a new player is kept for the next run.
TEST_F(OnlineSocialOnHand, AtTheEndANewPlayerIsKeptAndNoOneIsTold) {
    std::vector<bool> answers;
    online_->authenticate([&](bool ok) { answers.push_back(ok); });
    answer(0, 201, kPlayer);
    online_.reset();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(store_.getString(OnlineSocial::kTokenKey, ""), kToken);
}

}  // namespace
