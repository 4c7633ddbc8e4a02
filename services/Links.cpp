#include "services/Links.h"

#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"

namespace {
engine::UrlOpener* boundOpener = nullptr;
}  // namespace

void Links::Bind(engine::UrlOpener* opener) { boundOpener = opener; }

void Links::Open(engine::World& world, const std::string& url) {
    world.trace("url_opened", {{"url", url}});
    if (boundOpener)
        boundOpener->open(url);
    else
        world.log().info("open url " + url);
}
