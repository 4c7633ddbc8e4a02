#pragma once
// The board in one SQLite file: write-ahead log with full sync, so a commit is on disk before it
// returns. One connection, taken in turns by the request threads (SQLite writes one at a time
// anyway).
#include <sqlite3.h>

#include <mutex>
#include <string>

#include "server/Database.h"

namespace board {

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;

    std::int64_t createPlayer(const std::string& tokenHash, const std::string& name) override;
    std::optional<Player> playerByTokenHash(const std::string& tokenHash) override;
    void renamePlayer(std::int64_t player, const std::string& name) override;
    Standing reportScore(const std::string& board, std::int64_t player, int score) override;
    BoardPage boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) override;

private:
    class Statement;
    void exec(const char* sql);
    void migrate();
    std::optional<Standing> standing(const std::string& board, std::int64_t player);
    [[noreturn]] void fail(const std::string& what);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace board
