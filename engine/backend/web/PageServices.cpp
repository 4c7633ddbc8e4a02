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
    rw_page_event(json.data(), static_cast<int>(json.size()));
}

void logToConsole(Log::Level level, std::string_view line) {
    rw_page_log(level == Log::Level::Warning ? 1 : 0, line.data(), static_cast<int>(line.size()));
}

}  // namespace engine
