// rimwhirl-icon [--full-bleed] DIR NAME SIDE...: writes the desktop icon drawn by the artwork code
// as DIR/<SIDE>x<SIDE>/apps/NAME.png for each side in pixels, the layout of an icon theme. The
// builds run it (the desktop's for the launcher, the browser's for the home screen) so that the
// icons come from the same code as the game's pictures; no image is committed. --full-bleed draws
// the tile to the edges, for a home screen that masks the icon to its own shape.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "content/Artwork.h"
#include "engine/backend/headless/Png.h"

namespace {

constexpr int kMaxSide = 4096;  // pixels

bool parseSide(std::string_view text, int& side) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), side);
    return ec == std::errc() && end == text.data() + text.size() && side >= 1 && side <= kMaxSide;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool fullBleed = argc > 1 && std::string_view(argv[1]) == "--full-bleed";
    if (fullBleed) ++first;
    if (argc - first < 3) {
        std::fprintf(stderr, "usage: rimwhirl-icon [--full-bleed] DIR NAME SIDE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[first];
    const std::string name = argv[first + 1];
    for (int i = first + 2; i < argc; ++i) {
        int side = 0;
        if (!parseSide(argv[i], side)) {
            std::fprintf(stderr, "rimwhirl-icon: not a side from 1 to %d pixels: \"%s\"\n", kMaxSide, argv[i]);
            return 2;
        }
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path folder = dir / size / "apps";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        if (made) {
            std::fprintf(stderr, "rimwhirl-icon: %s: %s\n", folder.c_str(), made.message().c_str());
            return 1;
        }
        const engine::SpritePtr icon = app::drawAppIcon(side, fullBleed ? app::IconShape::FullBleed : app::IconShape::Rounded);
        const std::string file = (folder / (name + ".png")).string();
        std::string error;
        if (!engine::writePng(file, icon->width, icon->height, icon->pixels, error)) {
            std::fprintf(stderr, "rimwhirl-icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
