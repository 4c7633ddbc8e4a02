#include "engine/backend/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace engine {
namespace {

// Reading localStorage may throw (a SecurityError where the site's storage is off): every call
// answers instead of throwing.
// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(int, rw_storage_usable, (), {
    try {
        const probe = "__rimwhirl_probe";
        window.localStorage.setItem(probe, probe);
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// How many times another tab of this site changed the storage (its storage events).
EM_JS(int, rw_storage_changes, (), {
    if (Module.storageChanges === undefined) {
        Module.storageChanges = 0;
        window.addEventListener("storage", function() { ++Module.storageChanges; });
    }
    return Module.storageChanges;
});

// The value as malloc'd UTF-8 with its length in *outLength, or 0 when the item is absent.
EM_JS(char*, rw_storage_get, (const char* key, int keyLength, int* outLength), {
    let value = null;
    try {
        value = window.localStorage.getItem(new TextDecoder().decode(HEAPU8.subarray(key, key + keyLength)));
    } catch (e) {
        value = null;
    }
    if (value === null) return 0;
    const bytes = new TextEncoder().encode(value);
    const out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAPU8[out + bytes.length] = 0;
    HEAP32[outLength >> 2] = bytes.length;
    return out;
});

EM_JS(int, rw_storage_set, (const char* key, int keyLength, const char* value, int valueLength), {
    try {
        window.localStorage.setItem(new TextDecoder().decode(HEAPU8.subarray(key, key + keyLength)), new TextDecoder().decode(HEAPU8.subarray(value, value + valueLength)));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, rw_storage_remove, (const char* key, int keyLength), {
    try {
        window.localStorage.removeItem(new TextDecoder().decode(HEAPU8.subarray(key, key + keyLength)));
    } catch (e) {
    }
});
// clang-format on

int length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

std::unique_ptr<BrowserStorage> BrowserStorage::open() {
    if (!rw_storage_usable()) return nullptr;
    auto storage = std::unique_ptr<BrowserStorage>(new BrowserStorage());
    storage->keptAt_ = rw_storage_changes();
    return storage;
}

std::optional<std::string> BrowserStorage::getItem(const std::string& key) const {
    if (const int changes = rw_storage_changes(); changes != keptAt_) {
        kept_.clear();
        keptAt_ = changes;
    }
    if (const auto kept = kept_.find(key); kept != kept_.end()) return kept->second;
    int size = 0;
    char* bytes = rw_storage_get(key.data(), length(key), &size);
    std::optional<std::string> value;
    if (bytes) {
        value.emplace(bytes, static_cast<std::size_t>(size));
        std::free(bytes);
    }
    kept_.emplace(key, value);
    return value;
}

bool BrowserStorage::setItem(const std::string& key, const std::string& value) {
    const bool written = rw_storage_set(key.data(), length(key), value.data(), length(value)) != 0;
    if (written)
        kept_.insert_or_assign(key, value);
    else
        kept_.erase(key);  // a full storage keeps the old value: read it back when asked
    return written;
}

void BrowserStorage::removeItem(const std::string& key) {
    kept_.insert_or_assign(key, std::nullopt);
    rw_storage_remove(key.data(), length(key));
}

}  // namespace engine
