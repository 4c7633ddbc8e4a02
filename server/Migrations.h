#pragma once
// The schema in numbered steps, each written for both databases. A database records the steps it
// has in schema_migrations; opening it runs the missing ones in order, each in its own transaction.
#include <vector>

namespace board {

struct Migration {
    int version;
    const char* sqlite;
    const char* postgresql;
};

const std::vector<Migration>& migrations();

}  // namespace board
