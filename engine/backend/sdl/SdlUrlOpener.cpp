/*
 * Hands an address to SDL and logs a failure.
 */
#include "engine/backend/sdl/SdlUrlOpener.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

void SdlUrlOpener::open(const std::string& url) {
    // Nonzero means failure; without a log it passes silently.
    if (SDL_OpenURL(url.c_str()) != 0 && log_) log_->info("cannot open " + url + ": " + SDL_GetError());
}

}  // namespace engine
