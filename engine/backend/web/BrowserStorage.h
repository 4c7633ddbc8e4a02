#pragma once
// The page's localStorage as the items of a LocalStorageStore. Keys and values cross as UTF-8
// with their lengths, so a NUL inside one survives. Writes reach localStorage right after the
// frame that made them, reads are kept (BrowserStorage.cpp says why and until when); reads see
// the writes at once.
#include <memory>
#include <optional>
#include <string>

#include "engine/storage/localstorage/LocalStorageStore.h"

namespace engine {

class BrowserStorage final : public ItemStorage {
public:
    /// The page's storage, or nullptr when the browser has none for this page (switched off,
    /// a sandboxed frame): the caller then keeps progress in memory and says so.
    static std::unique_ptr<BrowserStorage> open();

    std::optional<std::string> getItem(const std::string& key) const override;
    bool setItem(const std::string& key, const std::string& value) override;
    void removeItem(const std::string& key) override;

private:
    BrowserStorage() = default;
};

}  // namespace engine
