/*
 * Records an address in the trace before choosing between the run's opener and the log, so both
 * ways leave it.
 */
#include "services/Links.h"

#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "services/RunContext.h"

void Links::Open(engine::World& world, const std::string& url) {
    world.trace("url_opened", {{"url", url}});
    if (engine::UrlOpener* opener = RunContext::Current().linkOpener)
        opener->open(url);
    else
        world.log().info("open url " + url);
}
