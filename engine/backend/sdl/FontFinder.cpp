/*
 * Looks for a font file by name, first at one fixed path per name, then by walking the whole
 * folder tree, so a plain font in the usual place wins over a bold one elsewhere.
 */
#include "engine/backend/sdl/FontFinder.h"

#include <filesystem>
#include <system_error>

namespace engine {

std::string findUiFont(const std::string& fontsFolder) {
    namespace fs = std::filesystem;
    static constexpr const char* kNames[] = {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"};
    std::error_code ec;
    for (const char* name : kNames) {
        const fs::path usual = fs::path(fontsFolder) / "truetype" / "dejavu" / name;
        if (fs::is_regular_file(usual, ec)) return usual.string();
    }
    // Some systems keep the fonts elsewhere below the folder: take the first match in name order.
    for (const char* name : kNames) {
        // Directory order is unspecified; keeping the smallest path makes the result repeatable.
        std::string best;
        fs::recursive_directory_iterator it(fontsFolder, fs::directory_options::skip_permission_denied, ec);
        // A missing folder sets ec and ends the walk without an exception.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) {
                const std::string p = it->path().string();
                if (best.empty() || p < best) best = p;
            }
        }
        if (!best.empty()) return best;
    }
    return {};
}

}  // namespace engine
