#pragma once
// A key-value store that lives in memory only: for tests, for tools that must not touch the
// player's progress, and as the fallback when no persistent store is bound.
#include <map>
#include <string>
#include <variant>

#include "engine/storage/KeyValueStore.h"

namespace engine {

class MemoryStore final : public KeyValueStore {
public:
    int getInt(const std::string& key, int defaultValue = 0) const override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) const override;
    void deleteKey(const std::string& key) override;
    void save() override { ++saves_; }
    /// How many times save() was asked for; lets tests see that a write was followed by a save.
    int saveCount() const { return saves_; }

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    int saves_ = 0;
};

}  // namespace engine
