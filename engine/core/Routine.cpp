#include "engine/core/Routine.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace engine {
namespace {

// Coroutine frames of the same size are recycled. This is a cache of free memory, not state:
// nothing observable depends on it.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB are recycled

std::vector<void*>& freeList(std::size_t sizeClass) {
    // Never destroyed, so frames freed during static destruction still have somewhere to go.
    static auto* lists = new std::vector<void*>[kClasses];
    return lists[sizeClass];
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = (size + kGranule - 1) / kGranule;
    if (sizeClass < kClasses) {
        auto& list = freeList(sizeClass);
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(sizeClass * kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t sizeClass = (size + kGranule - 1) / kGranule;
    if (sizeClass < kClasses) {
        auto& list = freeList(sizeClass);
        if (list.size() < 256) {
            try {
                list.push_back(p);
                return;
            } catch (...) {
            }
        }
        ::operator delete(p);
        return;
    }
    ::operator delete(p);
}

}  // namespace engine
