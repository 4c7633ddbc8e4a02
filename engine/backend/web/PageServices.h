#pragma once
// What a session on a page is given besides its host: links open in a new tab, log lines go to
// the browser's console, and the game's events to the page's `rimwhirl.events` list as
// {name, fields} objects (a "rimwhirl-event" is dispatched for each), so tools and tests can wait
// for "play_started" or "level_started" instead of guessing at times.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

class BrowserLinks final : public UrlOpener {
public:
    /// An empty address opens nothing.
    void open(const std::string& url) override;
};

class PageEvents final : public TraceSink {
public:
    void event(std::string_view name, std::initializer_list<TraceField> fields) override;
};

/// A Log sink: warnings as console warnings, the rest as console information.
void logToConsole(Log::Level level, std::string_view line);

}  // namespace engine
