#pragma once
// The board in one SQLite file, in write-ahead-log mode with full sync, so a commit is on disk
// before it returns. One connection writes, one reads (the log lets readers go on beside a
// writer). Reports that arrive while a commit is on its way to disk wait for it and then go
// together in the next transaction: one sync for all of them instead of one each.
#include <sqlite3.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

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
    struct Report {
        const std::string& board;
        std::int64_t player;
        int score;
        Standing standing;
        std::exception_ptr error;
        bool done = false;
    };
    void commitTogether(const std::vector<Report*>& reports);

    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
    std::mutex writing_, reading_;  // one user of each connection at a time

    std::mutex queue_;
    std::condition_variable committed_;
    std::vector<Report*> waiting_;  // reports for the next transaction
    bool committing_ = false;
};

}  // namespace board
