#pragma once
// The player's progress in a browser: the desktop's keys, each one item of the page's
// localStorage (engine/backend/web/BrowserStorage.h), so the browser's developer tools show
// LEVEL_PLAYED = 12 and the like.
//
// Items hold text only, so the kind of a value travels in how it is written:
//     an integer   its decimal digits, as JSON writes it:   12   -1   0
//     a text       a JSON string literal:                    "org.rimwhirl.levels"
// An item in any other form ("1.5", " 3", written by hand or by another page of the same site)
// is there for hasKey() but reads as neither kind, so both getters give their default.
//
// Every setter writes its item at once and the browser keeps it from then on, so save() has
// nothing left to do. A write the browser refuses (storage full, storage switched off for the
// site) leaves the item as it was and logs one warning per key.
#include <optional>
#include <set>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace engine {

class Log;

/// The items of a Web Storage area: the browser's localStorage, or a map in tests.
class ItemStorage {
public:
    virtual ~ItemStorage() = default;
    virtual std::optional<std::string> getItem(const std::string& key) const = 0;
    /// False when the storage refused the write.
    virtual bool setItem(const std::string& key, const std::string& value) = 0;
    virtual void removeItem(const std::string& key) = 0;
};

class LocalStorageStore final : public KeyValueStore {
public:
    /// Both must outlive the store.
    LocalStorageStore(ItemStorage& items, Log& log);

    int getInt(const std::string& key, int defaultValue = 0) const override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) const override;
    void deleteKey(const std::string& key) override;
    void save() override {}

    // The item forms above.
    static std::string encodeInt(int value);
    static std::string encodeText(const std::string& utf8);
    static std::optional<int> decodeInt(const std::string& item);
    static std::optional<std::string> decodeText(const std::string& item);

private:
    void write(const std::string& key, const std::string& item);

    ItemStorage& items_;
    Log& log_;
    std::set<std::string, std::less<>> warned_;  // keys whose refused write was logged
};

}  // namespace engine
