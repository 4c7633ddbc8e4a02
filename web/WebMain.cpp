// The page's main: a Session (session/Session.h) on the page's host (engine/backend/web/WebPage.h),
// with the browser's pieces (engine/backend/web/PageServices.h): progress in localStorage, links
// in a new tab, log lines on the console, the game's events in the page's list. On a page served by
// rimwhirl-server the leaderboard is that server's (engine/backend/web/FetchTransport.h).
//
// main() returns once the first frame is asked for; everything lives as long as the page. The
// sounds are made in the frame after the first.
//
// For comparisons with the desktop's headless pictures, "?seed=S&still=T" in the page's address
// seeds the game and holds the frame at T seconds of frames of exactly 1/60 s.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "content/Artwork.h"
#include "content/GameScene.h"
#include "content/ScreenDescription.h"
#include "content/Sounds.h"
#include "engine/backend/web/BrowserStorage.h"
#include "engine/backend/web/FetchTransport.h"
#include "engine/backend/web/PageCalls.h"
#include "engine/backend/web/PageServices.h"
#include "engine/backend/web/WebPage.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LocalAds.h"
#include "engine/platform/LocalSocial.h"
#include "engine/platform/UrlOpener.h"
#include "engine/social/online/OnlineSocial.h"
#include "engine/storage/MemoryStore.h"
#include "engine/storage/localstorage/LocalStorageStore.h"
#include "game/Util.h"
#include "services/AdsManager.h"
#include "services/Links.h"
#include "session/Session.h"
#include "social/LEADERBOARDIDS.h"
#include "social/LeaderboardManager.h"

namespace {

/// The store outlives the session, whose world's hooks may still write progress.
struct Page {
    engine::Log storeLog;
    std::unique_ptr<engine::BrowserStorage> items = engine::BrowserStorage::open();
    std::unique_ptr<engine::KeyValueStore> store;
    engine::BrowserLinks links;
    engine::PageEvents events;
    std::unique_ptr<engine::OnlineSocial> board;  // none: the local board, localBoard
    // The local board dates a new best by the page's frame: its time origin, read at the start,
    // plus the frame's time stamp. The C library's clock asks the page's script, and its first
    // call costs a millisecond or two on a phone, in the frame that sets the next level up.
    double timeOriginMs = engine::pageTimeOriginMs();
    std::optional<engine::LocalSocial> localBoard;
    std::optional<Session> session;
    engine::WebPage host{stillPicture()};

    static engine::PageSettings stillPicture() {
        engine::PageSettings settings;
        if (const double at = rw_page_option("still"); at >= 0) settings.stillAt = at;
        return settings;
    }
    engine::LocalSocial::Clock clock() {
        return [this] { return static_cast<std::int64_t>(std::floor((timeOriginMs + host.frameTimeMs()) / 1000)); };
    }
};

/// Items kept here only, for a rehearsal.
class ScratchItems final : public engine::ItemStorage {
public:
    std::optional<std::string> getItem(const std::string& key) const override {
        return items_.hasKey(key) ? std::optional(items_.getString(key)) : std::nullopt;
    }
    bool setItem(const std::string& key, const std::string& value) override {
        items_.setString(key, value);
        return true;
    }
    void removeItem(const std::string& key) override { items_.deleteKey(key); }

private:
    engine::MemoryStore items_;
};

// V8 compiles a wasm function at its first call: the first new best (a level won) would compile
// the whole report path, sign-in answer to stored date, inside the frame that sets the next level
// up (3-6 ms at 4x throttle). Rehearsed at load on a scratch board in scratch items, with the
// answers' log lines dropped: nothing the game keeps, traces or shows changes.
void rehearseReports(Page& page, RunContext& run) {
    ScratchItems items;
    engine::LocalStorageStore store(items, page.storeLog);
    engine::LocalSocial board(&store, page.clock());
    engine::Social* const social = std::exchange(run.social, &board);
    engine::Log* const answers = std::exchange(run.log, nullptr);
    LeaderboardManager::ReportScore(1);  // signs in
    board.pump();
    for (const int level : {1, 2}) LeaderboardManager::ReportScore(level);  // a first best, a better one
    board.pump();
    run.social = social;
    run.log = answers;
}

}  // namespace

int main() {
    auto* page = new Page;
    const engine::Log::Sink toConsole = [page](engine::Log::Level level, std::string_view line) {
        page->events.log(level, line);
    };
    page->storeLog.setSink(toConsole);
    if (page->items)
        page->store = std::make_unique<engine::LocalStorageStore>(*page->items, page->storeLog);
    else
        page->store = std::make_unique<engine::MemoryStore>();
    // As on desktop: no advert network, the local stand-in's cards; best scores in the store.
    std::optional<std::uint64_t> seed;
    if (const double s = rw_page_option("seed"); s >= 0 && s == std::floor(s)) seed = static_cast<std::uint64_t>(s);
    // The server's board where the page came from one; offline, a player it signed in before keeps
    // it (its card says the board cannot be reached). Elsewhere the local board.
    const engine::PageBoard board = engine::pageBoard();
    if (board == engine::PageBoard::Here ||
        (board == engine::PageBoard::Unknown && page->store->hasKey(engine::OnlineSocial::kTokenKey)))
        page->board = std::make_unique<engine::OnlineSocial>(
            page->store.get(), std::make_unique<engine::FetchTransport>(engine::OnlineSocial::kRequestSeconds),
            LEADERBOARDIDS::DEFAULT_ID);
    engine::Social* social = page->board.get();
    if (!social)
        social = &page->localBoard.emplace(page->store.get(), page->clock());
    Session& session =
        page->session.emplace(Session::Settings{page->store.get(), true, seed, toConsole, &page->events, social});
    if (!page->items)
        session.world().log().warn(
            "progress: this browser keeps no storage for the page; progress lasts until it closes");
    session.context().linkOpener = &page->links;
    page->host.preload(app::everySprite(app::artwork()));
    session.start();
    page->host.setSceneDescriber(app::DescribeScreenMembers);
    // The sounds (the music is the longest of the start-up's work) are synthesised in the frame
    // after the first: until the first touch the mixer only moves their play positions on, reading
    // no sample, so nothing makes them sooner. The reports are rehearsed in the frame after that.
    page->host.run([page] {
        if (page->host.frames() == 1) app::prepareSounds();
        if (page->host.frames() == 2) rehearseReports(*page, page->session->context());
        page->session->frame(page->host);
    });
    return 0;
}
