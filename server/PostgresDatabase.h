#pragma once
// The board in PostgreSQL through libpq: a pool of connections, one lent to each request for its
// statements. A change returns after its commit, which PostgreSQL makes durable before answering.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/Database.h"

namespace board {

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(const std::string& url, int connections);
    ~PostgresDatabase() override;

    std::int64_t createPlayer(const std::string& tokenHash, const std::string& name) override;
    std::optional<Player> playerByTokenHash(const std::string& tokenHash) override;
    void renamePlayer(std::int64_t player, const std::string& name) override;
    Standing reportScore(const std::string& board, std::int64_t player, int score) override;
    BoardPage boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) override;

private:
    class Lease;
    PGconn* connect();
    void migrate(PGconn* connection);

    std::string url_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PGconn*> idle_;
    std::vector<PGconn*> all_;
};

}  // namespace board
