// The page's main: the same set-up as a desktop run of the game (progress store, platform
// services, scenes; see app/Runner.cpp), with the browser's pieces: progress in localStorage,
// links in a new tab, frames from the page (engine/backend/web/WebPage.h).
//
// main() returns once the first frame is asked for; the session lives as long as the page.
// The page's `rimwhirl.events` lists the game's events ({name, fields}) as they happen, so tools
// and tests can wait for "play_started" or "level_started" instead of guessing at times.
#include <emscripten/emscripten.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/GameScene.h"
#include "app/ScreenDescription.h"
#include "engine/backend/web/BrowserStorage.h"
#include "engine/backend/web/WebPage.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LocalAds.h"
#include "engine/platform/LocalSocial.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/LocalStorageStore.h"
#include "engine/storage/MemoryStore.h"
#include "services/RunContext.h"

namespace {

// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(void, rw_console, (int warning, const char* line), {
    const text = UTF8ToString(line);
    if (warning) console.warn(text);
    else console.info(text);
});

EM_JS(void, rw_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(void, rw_event, (const char* json), {
    const api = window["rimwhirl"] || (window["rimwhirl"] = {});
    const event = JSON.parse(UTF8ToString(json));
    (api["events"] || (api["events"] = [])).push(event);
    window.dispatchEvent(new CustomEvent("rimwhirl-event", {detail: event}));
});
// clang-format on

class BrowserLinks final : public engine::UrlOpener {
public:
    void open(const std::string& url) override {
        if (!url.empty()) rw_open_url(url.c_str());
    }
};

/// Game events as JSON for the page.
class PageEvents final : public engine::TraceSink {
public:
    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override {
        std::string json = "{\"name\":";
        engine::AppendJsonString(json, name);
        json += ",\"fields\":{";
        engine::AppendTraceFields(json, fields);
        json += "}}";
        rw_event(json.c_str());
    }
};

/// Everything of one session, in the order it is built and the reverse of its teardown: the
/// store outlives the world, whose hooks may still write progress; the advert stand-in, whose
/// cards live in the world, outlives it too.
struct Session {
    RunScope run;
    engine::Log storeLog;
    std::unique_ptr<engine::BrowserStorage> items;
    std::unique_ptr<engine::KeyValueStore> store;
    BrowserLinks links;
    PageEvents events;
    std::unique_ptr<engine::LocalSocial> social;
    std::optional<engine::LocalAds> ads;  // made once the world is there
    engine::World world;
    engine::WebPage page;

    void frame() {
        const std::optional<double> duration = page.beginFrame(world);
        if (!duration) return;
        world.frame(*duration);
        world.input().endFrame();
        social->pump();
        page.endFrame(world);
    }
};

void toConsole(engine::Log::Level level, const std::string& line) {
    rw_console(level == engine::Log::Level::Warning ? 1 : 0, line.c_str());
}

}  // namespace

int main() {
    auto* session = new Session;  // lives as long as the page
    session->storeLog.setSink(toConsole);
    session->world.log().setSink(toConsole);

    session->items = engine::BrowserStorage::open();
    if (session->items) {
        session->store = std::make_unique<engine::LocalStorageStore>(*session->items, session->storeLog);
    } else {
        session->store = std::make_unique<engine::MemoryStore>();
        session->world.log().warn(
            "progress: this browser keeps no storage for the page; progress lasts until it closes");
    }
    session->run->store = session->store.get();
    session->run->linkOpener = &session->links;

    // As on desktop: no advert network, the local stand-in's cards; best scores in the store.
    engine::World& world = session->world;
    session->run->ads = &session->ads.emplace(world);
    session->social = std::make_unique<engine::LocalSocial>(session->store.get());
    session->social->attach(&world);
    session->run->social = session->social.get();
    session->run->log = &world.log();
    world.random().setSeed(std::random_device{}());
    world.setTraceSink(&session->events);
    world.onSceneLoaded = [&world](const std::string& scene) { world.trace("scene_loaded", {{"scene", scene}}); };
    RegisterScenes(world);
    world.loadScene("Game");

    session->page.setSceneDescriber(app::DescribeScreenMembers);
    session->page.run([session] { session->frame(); });
    return 0;
}
