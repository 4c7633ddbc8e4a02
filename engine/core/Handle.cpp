#include "engine/core/Handle.h"

namespace engine {

ObjectId ObjectRegistry::allocate() {
    if (!free_.empty()) {
        const std::uint32_t index = free_.back();
        free_.pop_back();
        return {index, ++generations_[index]};  // even -> odd: live
    }
    generations_.push_back(1);
    return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
}

void ObjectRegistry::release(ObjectId id) {
    if (!alive(id)) return;
    ++generations_[id.index];  // odd -> even: dead, and stale for every old handle
    free_.push_back(id.index);
}

}  // namespace engine
