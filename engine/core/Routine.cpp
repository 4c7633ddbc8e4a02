#include "engine/core/Routine.h"

#include <new>

namespace engine {
namespace {

// Coroutine frames of the same size are recycled. This is a cache of free memory, not state:
// nothing observable depends on it.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB are recycled
constexpr int kKeptPerClass = 256;

// One cache per thread, so that no two threads ever touch the same list: start-up makes the
// artwork and the sounds on other threads while the main one builds the scene. That is enough
// even for a frame freed on a thread other than the one that made it (a routine handed on): its
// memory comes from the global heap, so it may join the freeing thread's list and be reused
// there. A thread's cache is handed back to the heap when the thread ends.
struct FreeFrames {
    struct Node {
        Node* next;
    };
    Node* heads[kClasses] = {};  // a free frame holds the link to the next one
    int counts[kClasses] = {};
    ~FreeFrames();
};

thread_local FreeFrames frames;
// Set once this thread's cache is gone: frames freed after that (during the thread's or the
// program's end) go straight back to the heap. Plain data, so it outlives the cache.
thread_local bool framesGone = false;

FreeFrames::~FreeFrames() {
    framesGone = true;
    for (Node*& head : heads)
        while (head) ::operator delete(std::exchange(head, head->next));
}

std::size_t sizeClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = sizeClassOf(size);
    if (sizeClass >= kClasses) return ::operator new(size);
    if (!framesGone) {
        if (FreeFrames::Node* node = frames.heads[sizeClass]) {
            frames.heads[sizeClass] = node->next;
            --frames.counts[sizeClass];
            return node;
        }
    }
    return ::operator new(sizeClass * kGranule);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t sizeClass = sizeClassOf(size);
    if (sizeClass < kClasses && !framesGone && frames.counts[sizeClass] < kKeptPerClass) {
        frames.heads[sizeClass] = ::new (p) FreeFrames::Node{frames.heads[sizeClass]};
        ++frames.counts[sizeClass];
        return;
    }
    ::operator delete(p);
}

}  // namespace engine
