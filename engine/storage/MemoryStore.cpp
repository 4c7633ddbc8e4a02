/*
 * Keeps every value in one map of int-or-text variants, where a write replaces what the key held,
 * of either kind.
 */
#include "engine/storage/MemoryStore.h"

namespace engine {

int MemoryStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null for the other kind, where std::get would throw; that null becomes the
    // default.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

void MemoryStore::setInt(const std::string& key, int value) { values_[key] = value; }

std::string MemoryStore::getString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void MemoryStore::setString(const std::string& key, const std::string& value) { values_[key] = value; }

bool MemoryStore::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void MemoryStore::deleteKey(const std::string& key) { values_.erase(key); }

}  // namespace engine
