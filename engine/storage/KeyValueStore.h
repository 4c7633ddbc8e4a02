#pragma once
// A persistent store of integers and texts under text keys: the player's progress and settings.
//
// Each key holds one value, either an integer or a text. Reading a key as the other kind gives
// the default, exactly as if the key were absent (a text "3" is not the integer 3), so a value
// written by a newer or foreign tool never turns into a wrong number. hasKey() answers for both
// kinds. Reads never write.
#include <string>

namespace engine {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// The integer under key; defaultValue when the key is absent or holds a text.
    virtual int getInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    /// The text under key; defaultValue when the key is absent or holds an integer.
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    /// Removing an absent key does nothing.
    virtual void deleteKey(const std::string& key) = 0;
    /// Writes everything to disk now. Stores whose writes are already durable may do nothing.
    virtual void save() = 0;

    /// Between these two, writes may be held back and made durable together when the outermost
    /// batch ends (one commit instead of one per write); reads see them at once. Batches nest.
    /// Stores without such a thing do nothing. Use StoreBatch rather than calling them in pairs.
    virtual void beginBatch() {}
    virtual void endBatch() {}

    /// True while writes are failing: what was written lives in memory only (reads still see it)
    /// and the store tries again later. Stores that cannot fail say false.
    virtual bool unsavedProgress() const { return false; }

    /// A StoreBatch is open: what is written now is not durable before it ends. False again only
    /// once the outermost batch has ended, its writes on disk.
    bool batchOpen() const { return batchDepth_ > 0; }

private:
    friend class StoreBatch;
    int batchDepth_ = 0;
};

/// The writes made while it lives form one batch of the store's.
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& store) : store_(store) {
        ++store_.batchDepth_;
        store_.beginBatch();
    }
    ~StoreBatch() {
        store_.endBatch();
        --store_.batchDepth_;
    }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    KeyValueStore& store_;
};

}  // namespace engine
