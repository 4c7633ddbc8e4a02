#include "engine/backend/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/backend/web/PageCalls.h"

namespace engine {
namespace {

// Reading localStorage may throw (a SecurityError where the site's storage is off): every call
// answers instead of throwing.
//
// Every item is read from localStorage in one go, at the first question, and kept here until
// another page of the site changes one (the storage event): the game asks for a few items every
// frame, and each question to the page would cross into JavaScript and back (up to a millisecond
// a first question on a phone, in the frame that sets a level up). Writes wait here for the end
// of the frame's task (the page's one timer for what follows a frame: PageCalls.h), or for the
// page going away or out of sight, whichever comes first: a frame that changes progress (a
// level's start writes seven items) does not wait on the browser's storage, which costs up to a
// millisecond an item on a phone. A write the browser then refuses leaves its item
// as it was and is told once per key, as LocalStorageStore tells the refusals it sees.
// The JavaScript below keeps its own layout.
// clang-format off
EM_JS(int, rw_storage_usable, (void* storage, int* changes), {
    try {
        const probe = "__rimwhirl_probe";
        window.localStorage.setItem(probe, probe);
        window.localStorage.removeItem(probe);
    } catch (e) {
        return 0;
    }
    const items = Module["rwItems"] = {refused: new Set(), decoder: new TextDecoder()};
    items.text = function(at, length) { return items.decoder.decode(HEAPU8.subarray(at, at + length)); };
    items.changed = function() { HEAP32[changes >> 2]++; };
    items.flush = function() { Module["_rw_storage_flush"](storage); };
    window.addEventListener("storage", items.changed);
    window.addEventListener("pagehide", items.flush);
    document.addEventListener("visibilitychange", items.flush);
    return 1;
});

// Every item as malloc'd bytes, *outLength of them: each key, then its value, as a 32-bit
// little-endian length and that many bytes of UTF-8. None where the storage cannot be read.
EM_JS(char*, rw_storage_all, (int* outLength), {
    let bytes = [];
    try {
        const storage = window.localStorage, encoder = new TextEncoder();
        for (let k = 0; k < storage.length; ++k) {
            for (const text of [storage.key(k), storage.getItem(storage.key(k))]) {
                const b = encoder.encode(text), n = b.length;
                bytes.push(n & 255, (n >> 8) & 255, (n >> 16) & 255, n >>> 24);
                for (const x of b) bytes.push(x);
            }
        }
    } catch (e) {
        bytes = [];
    }
    const out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[outLength >> 2] = bytes.length;
    return out;
});

// A value of 0 removes the item.
EM_JS(void, rw_storage_put, (const char* key, int keyLength, const char* value, int valueLength), {
    const items = Module["rwItems"], name = items.text(key, keyLength);
    try {
        if (!value) window.localStorage.removeItem(name);
        else window.localStorage.setItem(name, items.text(value, valueLength));
    } catch (e) {
        items.changed();
        if (items.refused.has(name)) return;
        items.refused.add(name);
        console.warn("progress: the browser refused to keep \"" + name + "\" (storage full or switched off)");
    }
});
// clang-format on

int length(const std::string& s) { return static_cast<int>(s.size()); }

}  // namespace

std::unique_ptr<BrowserStorage> BrowserStorage::open() {
    std::unique_ptr<BrowserStorage> storage(new BrowserStorage());
    if (!rw_storage_usable(storage.get(), &storage->changes_)) return nullptr;
    return storage;
}

std::optional<std::string> BrowserStorage::getItem(const std::string& key) const {
    if (changesSeen_ != changes_) {
        changesSeen_ = changes_;
        handOver();  // what waits goes first, then is read back
        readAll();
    }
    const auto it = known_.find(key);
    if (it == known_.end()) return std::nullopt;
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    return std::nullopt;
}

void BrowserStorage::readAll() const {
    known_.clear();
    int size = 0;
    char* bytes = rw_storage_all(&size);
    const char* at = bytes;
    const auto piece = [&at] {
        std::uint32_t n = 0;
        std::memcpy(&n, at, sizeof n);
        at += sizeof n + n;
        return std::string(at - n, n);
    };
    while (at < bytes + size) {
        std::string key = piece();
        known_[std::move(key)] = piece();
    }
    std::free(bytes);
}

bool BrowserStorage::setItem(const std::string& key, const std::string& value) {
    known_[key] = value;
    written(key);
    return true;  // a refusal comes later, and is told there
}

void BrowserStorage::removeItem(const std::string& key) {
    known_[key] = 0;
    written(key);
}

void BrowserStorage::written(const std::string& key) {
    if (waiting_.empty()) rw_storage_later();
    waiting_.insert(key);
}

void BrowserStorage::flush() { handOver(); }

void BrowserStorage::handOver() const {
    for (const std::string& key : waiting_) {
        const std::string* value = std::get_if<std::string>(&known_[key]);
        rw_storage_put(key.data(), length(key), value ? value->data() : nullptr, value ? length(*value) : 0);
    }
    waiting_.clear();
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void rw_storage_flush(void* storage) {
    static_cast<engine::BrowserStorage*>(storage)->flush();
}
