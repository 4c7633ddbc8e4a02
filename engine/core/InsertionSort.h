#pragma once
// A stable sort in place for the short lists a frame orders (canvases, screen quads), which
// mostly come in order already: one pass then. Unlike std::stable_sort it takes no buffer from
// the heap, and it keeps a second sorting algorithm out of the browser build.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

/// Sorts `items` by `less`, keeping the order of items neither is less than.
template <typename T, typename Less>
void insertionSort(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!less(items[i], items[i - 1])) continue;
        T item = std::move(items[i]);
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = std::move(items[j - 1]);
        items[j] = std::move(item);
    }
}

}  // namespace engine
