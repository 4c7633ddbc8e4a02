// A browser item's text, as another page or a hand edit may leave it: decoded as both kinds,
// and what decodes encodes back to an item that decodes the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/localstorage/LocalStorageStore.h"

using engine::LocalStorageStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string item(reinterpret_cast<const char*>(data), size);

    if (const auto n = LocalStorageStore::decodeInt(item)) {
        // One spelling per integer, as JSON writes it; JSON's "-0" is 0 too.
        if (LocalStorageStore::encodeInt(*n) != item && item != "-0") std::abort();
    }
    if (const auto text = LocalStorageStore::decodeText(item)) {
        const auto again = LocalStorageStore::decodeText(LocalStorageStore::encodeText(*text));
        if (!again || *again != *text) std::abort();
    }
    // Any bytes at all are a text the game may store.
    const auto back = LocalStorageStore::decodeText(LocalStorageStore::encodeText(item));
    if (!back || *back != item) std::abort();
    return 0;
}
