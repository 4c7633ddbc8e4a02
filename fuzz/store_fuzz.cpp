// The progress file replaced by arbitrary bytes: the store opens on it (as it is, or set aside
// and started afresh), reads and writes a few keys, and what it wrote reads back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

// The folder the file is written to for each input, removed when the target ends. In memory
// where the machine has it: every write of the store is synced.
struct ScratchFolder {
    fs::path path = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                    ("rimwhirl-fuzz-store-" + std::to_string(getpid()));
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder scratch;
    const fs::path& folder = scratch.path;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    {
        std::ofstream file(folder / engine::SqliteStore::kFileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    engine::Log log;
    std::string error;
    {
        auto store = engine::SqliteStore::open(folder, log, error);
        if (!store) return 0;  // a file it cannot use at all is reported, never a crash
        (void)store->getInt("LEVEL_PLAYED", 1);
        (void)store->getString("LANGUAGE");
        (void)store->hasKey("SOUND_ON");
        const std::size_t warnings = log.lines().size();
        store->setInt("LEVEL_PLAYED", 12);
        store->setString("NAME", "fuzz\n\"");
        store->deleteKey("NAME");
        // A file that refuses writes (a trigger of its own, say) says so in the log; otherwise
        // what was written reads back.
        if (log.lines().size() == warnings && (store->getInt("LEVEL_PLAYED") != 12 || store->hasKey("NAME")))
            std::abort();
    }
    // Whatever the first opening made of the file, the next one opens it too.
    auto again = engine::SqliteStore::open(folder, log, error);
    if (!again) std::abort();
    return 0;
}
