#pragma once
// The page's localStorage as the items of a LocalStorageStore. Keys and values cross as UTF-8
// with their lengths, so a NUL inside one survives. Reads are kept on this side and writes wait
// for the end of the frame's task (BrowserStorage.cpp says why and until when); reads see the
// writes at once.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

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

    /// Hands the waiting writes to localStorage (the page calls it after the frame's task).
    void flush();

private:
    BrowserStorage() = default;
    void written(const std::string& key);
    void handOver() const;  // flush(): the items keep their values, so reads may call it too
    void readAll() const;   // forgets what is known, then reads every item

    // What is known of localStorage: all of it, as read, and the writes made here since. A text is
    // the item's value; an item not here, or 0, is none. (MemoryStore's kind of map,
    // and LocalStorageStore's kind of set: the page's code has both already.)
    mutable std::map<std::string, std::variant<int, std::string>, std::less<>> known_;
    mutable std::set<std::string, std::less<>> waiting_;  // the keys written here, not yet handed over
    // Bumped by the page when localStorage changed behind this side's back: another page of the
    // site wrote it, or the browser refused a write. What is known is forgotten then.
    int changes_ = 0;
    mutable int changesSeen_ = -1;  // nothing read yet
};

}  // namespace engine
