#pragma once
// The counters kept in the store (failures in a row, ends of attempts, levels played before the
// rate prompt) count on from whatever the file holds, which another tool may have set anywhere up
// to the int limit: there they stay instead of wrapping round to negative.
#include <limits>

inline int NextCount(int count) { return count < std::numeric_limits<int>::max() ? count + 1 : count; }
