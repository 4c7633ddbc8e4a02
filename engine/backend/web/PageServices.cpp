#include "engine/backend/web/PageServices.h"

#include <emscripten/emscripten.h>

#include "engine/core/Json.h"

namespace {

// Log lines and the game's events reach the page right after the frame that made them (a timer
// each, in order): the console is slow while developer tools listen, and the page's listeners
// (a vibration, the wake lock) need not run inside the frame.
// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(void, rw_console, (int warning, const char* line), {
    const text = UTF8ToString(line);
    setTimeout(function() {
        if (warning) console.warn(text);
        else console.info(text);
    });
});

EM_JS(void, rw_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(void, rw_event, (const char* json), {
    const text = UTF8ToString(json);
    setTimeout(function() {
        const api = window["rimwhirl"] || (window["rimwhirl"] = {});
        const event = JSON.parse(text);
        (api["events"] || (api["events"] = [])).push(event);
        window.dispatchEvent(new CustomEvent("rimwhirl-event", {detail: event}));
    });
});
// clang-format on

}  // namespace

namespace engine {

void BrowserLinks::open(const std::string& url) {
    if (!url.empty()) rw_open_url(url.c_str());
}

void PageEvents::event(std::string_view name, std::initializer_list<TraceField> fields) {
    std::string json = "{\"name\":";
    appendJsonString(json, name);
    json += ",\"fields\":{";
    appendTraceFields(json, fields);
    json += "}}";
    rw_event(json.c_str());
}

void logToConsole(Log::Level level, std::string_view line) {
    rw_console(level == Log::Level::Warning ? 1 : 0, std::string(line).c_str());
}

}  // namespace engine
