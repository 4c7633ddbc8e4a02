/*
 * Picks the storage backend from the prefix of the address and returns it opened and migrated, or
 * throws; the connection count matters only to PostgreSQL.
 */
#include "server/Database.h"

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

namespace board {

std::unique_ptr<Database> openDatabase(const std::string& url, int connections) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (startsWith("sqlite:")) {
        // The prefix is 7 characters long, so "sqlite:board.sqlite3" opens board.sqlite3.
        std::string path = url.substr(7);
        if (path.empty()) throw DatabaseError("sqlite: needs a file name, as in sqlite:board.sqlite3");
        return std::make_unique<SqliteDatabase>(path);
    }
    if (startsWith("postgresql://") || startsWith("postgres://"))
        return std::make_unique<PostgresDatabase>(url, connections);
    throw DatabaseError("not a database address (sqlite:PATH or postgresql://…): \"" + url + "\"");
}

}  // namespace board
