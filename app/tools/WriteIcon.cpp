// rimwhirl-icon FILE.png: writes the desktop icon drawn by the artwork code. The build runs it so
// that the installed icon comes from the same code as the game's pictures; no image is committed.
#include <cstdio>
#include <string>

#include "content/Artwork.h"
#include "engine/backend/headless/Png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rimwhirl-icon FILE.png\n");
        return 2;
    }
    const engine::SpritePtr icon = app::makeArtwork().appIcon;
    std::string error;
    if (!engine::writePng(argv[1], icon->width, icon->height, icon->pixels, error)) {
        std::fprintf(stderr, "rimwhirl-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
