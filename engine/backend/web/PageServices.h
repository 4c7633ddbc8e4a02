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

/// Milliseconds since 1970 at the page's time origin, which its frames' time stamps count from.
double pageTimeOriginMs();

class BrowserLinks final : public UrlOpener {
public:
    /// An empty address opens nothing.
    void open(const std::string& url) override;
};

/// The game's events and the log lines, handed to the page in one go right after the frame's
/// task, in order: the console is slow while developer tools listen, and the events' listeners (a
/// vibration, the wake lock) need not run inside the frame.
class PageEvents final : public TraceSink {
public:
    void event(std::string_view name, std::initializer_list<TraceField> fields) override;
    /// A Log sink: warnings as console warnings, the rest as console information.
    void log(Log::Level level, std::string_view line);
    /// Hands over what waits (the page calls it on its timer).
    void deliver();

private:
    void add(char kind, std::string_view text);
    std::string waiting_;  // records of a kind letter and text, each ended by a NUL
};

}  // namespace engine
