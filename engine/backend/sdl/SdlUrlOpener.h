#pragma once
// Opens web addresses in the desktop's browser (or the store app a link names) through SDL.
// The address goes over unchanged; one the system cannot open is dropped by it, and only a line in
// the log says so.
#include "engine/platform/UrlOpener.h"

namespace engine {

class Log;

class SdlUrlOpener final : public UrlOpener {
public:
    /// log (may be nullptr) must outlive the opener.
    explicit SdlUrlOpener(Log* log) : log_(log) {}
    void open(const std::string& url) override;

private:
    Log* log_;
};

}  // namespace engine
