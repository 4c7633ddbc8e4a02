#pragma once
// The page's localStorage as the items of a LocalStorageStore. Keys and values cross as UTF-8
// with their lengths, so a NUL inside one survives.
//
// Reads are kept: the game asks for some items every frame, and a trip to localStorage costs
// more than the rest of the frame's script on a slow phone. Another tab of the same site
// writing (the page's storage event) drops what was kept.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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

    mutable std::unordered_map<std::string, std::optional<std::string>> kept_;
    mutable int keptAt_ = 0;  // the page's count of other tabs' writes when kept_ was valid
};

}  // namespace engine
