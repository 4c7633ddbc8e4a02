#include "engine/backend/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

namespace engine {
namespace {

// Reading localStorage may throw (a SecurityError where the site's storage is off): every call
// answers instead of throwing.
//
// Writes wait for the end of the frame's task (a timer), or for the page going away or out of
// sight, whichever comes first: a frame that changes progress (a level's start writes seven
// items) does not wait on the browser's storage, which costs up to a millisecond an item on a
// phone. Reads see the waiting writes meanwhile, and are kept: an item is read from localStorage
// once, until another page of the site changes it (the storage event). A write the browser then
// refuses leaves its item as it was and is told once per key, as LocalStorageStore tells the
// refusals it sees.
// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(int, rw_storage_usable, (), {
    try {
        const probe = "__rimwhirl_probe";
        window.localStorage.setItem(probe, probe);
        window.localStorage.removeItem(probe);
    } catch (e) {
        return 0;
    }
    const items = Module["rwItems"] = {
        known: new Map(), waiting: new Map(), refused: new Set(), timer: 0,
        decoder: new TextDecoder(), encoder: new TextEncoder(),
    };
    items.text = function(at, length) { return items.decoder.decode(HEAPU8.subarray(at, at + length)); };
    items.write = function(key, value) {
        items.known.set(key, value);
        items.waiting.set(key, value);
        if (!items.timer) items.timer = setTimeout(items.flush);
    };
    items.flush = function() {
        clearTimeout(items.timer);
        items.timer = 0;
        items.waiting.forEach(function(value, key) {
            try {
                if (value === null) window.localStorage.removeItem(key);
                else window.localStorage.setItem(key, value);
            } catch (e) {
                items.known.delete(key);
                if (items.refused.has(key)) return;
                items.refused.add(key);
                console.warn("progress: the browser refused to keep \"" + key + "\" (storage full or switched off)");
            }
        });
        items.waiting.clear();
    };
    window.addEventListener("storage", function(e) {
        if (e.key === null) items.known.clear();
        else items.known.delete(e.key);
    });
    window.addEventListener("pagehide", items.flush);
    document.addEventListener("visibilitychange", items.flush);
    return 1;
});

// The value as malloc'd UTF-8 with its length in *outLength, or 0 when the item is absent.
EM_JS(char*, rw_storage_get, (const char* key, int keyLength, int* outLength), {
    const items = Module["rwItems"], name = items.text(key, keyLength);
    if (!items.known.has(name)) {
        let read = null;
        try {
            read = window.localStorage.getItem(name);
        } catch (e) {
            read = null;
        }
        items.known.set(name, read);
    }
    const value = items.known.get(name);
    if (value === null) return 0;
    const bytes = items.encoder.encode(value);
    const out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAPU8[out + bytes.length] = 0;
    HEAP32[outLength >> 2] = bytes.length;
    return out;
});

EM_JS(void, rw_storage_set, (const char* key, int keyLength, const char* value, int valueLength), {
    const items = Module["rwItems"];
    items.write(items.text(key, keyLength), items.text(value, valueLength));
});

EM_JS(void, rw_storage_remove, (const char* key, int keyLength), {
    const items = Module["rwItems"];
    items.write(items.text(key, keyLength), null);
});
// clang-format on

int length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

std::unique_ptr<BrowserStorage> BrowserStorage::open() {
    if (!rw_storage_usable()) return nullptr;
    return std::unique_ptr<BrowserStorage>(new BrowserStorage());
}

std::optional<std::string> BrowserStorage::getItem(const std::string& key) const {
    int size = 0;
    char* bytes = rw_storage_get(key.data(), length(key), &size);
    if (!bytes) return std::nullopt;
    std::string value(bytes, static_cast<std::size_t>(size));
    std::free(bytes);
    return value;
}

bool BrowserStorage::setItem(const std::string& key, const std::string& value) {
    rw_storage_set(key.data(), length(key), value.data(), length(value));
    return true;  // a refusal comes later, and is told there
}

void BrowserStorage::removeItem(const std::string& key) { rw_storage_remove(key.data(), length(key)); }

}  // namespace engine
