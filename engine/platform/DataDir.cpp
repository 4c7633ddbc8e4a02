/*
 * Picks the save directory by trying each source in turn and returning at the first usable one,
 * without touching the disk.
 */
#include "engine/platform/DataDir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path resolveDataDir(const std::string& fromCommandLine, const EnvLookup& getEnv) {
    if (!fromCommandLine.empty()) return fromCommandLine;
    auto lookup = [&](const char* name) -> std::string {
        const char* value = getEnv ? getEnv(name) : std::getenv(name);
        // A std::string must not be built from a null pointer, so an unset variable becomes an
        // empty string.
        return value ? value : "";
    };
    if (std::string dir = lookup("RIMWHIRL_DATA_DIR"); !dir.empty()) return dir;
    if (std::filesystem::path xdg = lookup("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "rimwhirl";
    if (std::string home = lookup("HOME"); !home.empty()) return std::filesystem::path(home) / ".local/share/rimwhirl";
    return {};
}

}  // namespace engine
