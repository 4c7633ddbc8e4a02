/*
 * Connects a session to browser services: opening links, the page's clock, and a batched channel
 * for events and log lines. Both kinds of record go through add() into one string, which keeps
 * their order, and the page collects it later through rw_page_events_deliver.
 */
#include "engine/backend/web/PageServices.h"

#include <emscripten/emscripten.h>

#include "engine/backend/web/PageCalls.h"
#include "engine/core/Json.h"

namespace {

// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(void, rw_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(double, rw_time_origin, (), { return performance.timeOrigin; });

// clang-format on

}  // namespace

namespace engine {

double pageTimeOriginMs() { return rw_time_origin(); }

void BrowserLinks::open(const std::string& url) {
    if (!url.empty()) rw_open_url(url.c_str());
}

void PageEvents::event(std::string_view name, std::initializer_list<TraceField> fields) {
    std::string json = "{\"name\":";
    appendJsonString(json, name);
    json += ",\"fields\":{";
    appendTraceFields(json, fields);
    json += "}}";
    add('e', json);
}

void PageEvents::log(Log::Level level, std::string_view line) { add(level == Log::Level::Warning ? 'w' : 'i', line); }

void PageEvents::add(char kind, std::string_view text) {
    // The first record of a batch asks for the delivery; later ones ride along with it.
    if (waiting_.empty()) rw_page_deliver_later(this);
    waiting_ += kind;
    waiting_ += text;
    waiting_ += '\0';
}

void PageEvents::deliver() {
    const std::string records = std::move(waiting_);
    // Emptied before the page is called, so a record added during delivery starts a new batch.
    waiting_.clear();
    rw_page_deliver(records.data(), static_cast<int>(records.size()));
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void rw_page_events_deliver(void* events) {
    static_cast<engine::PageEvents*>(events)->deliver();
}
