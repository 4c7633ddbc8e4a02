#pragma once
// What the board keeps: players (a name and the hash of their token) and each player's best score
// per board, with the order in which bests were reached so that ties rank the earlier one first.
// Implemented on SQLite and on PostgreSQL with the same schema (Migrations.h). Every method may be
// called from many request threads at once; a method that changes something returns only once the
// change is durable.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Player {
    std::int64_t id = 0;
    std::string name;
};

/// A player's place on one board: rank 1 is the best score, reached first.
struct Standing {
    std::int64_t rank = 0;
    std::string name;
    int best = 0;
};

struct BoardPage {
    std::int64_t total = 0;  // players with a score on the board
    std::vector<Standing> entries;
    std::optional<Standing> me;
};

class Database {
public:
    virtual ~Database() = default;

    virtual std::int64_t createPlayer(const std::string& tokenHash, const std::string& name) = 0;
    virtual std::optional<Player> playerByTokenHash(const std::string& tokenHash) = 0;
    virtual void renamePlayer(std::int64_t player, const std::string& name) = 0;
    /// Keeps `score` as the player's best on `board` when it beats the one kept; returns the best
    /// and its rank after the report.
    virtual Standing reportScore(const std::string& board, std::int64_t player, int score) = 0;
    /// The first `limit` entries of the board, and `me`'s standing when given and on the board.
    virtual BoardPage boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) = 0;
};

/// "sqlite:PATH" or "postgresql://…" (also "postgres://…"), migrated to the latest schema; throws
/// DatabaseError with a one-line reason.
std::unique_ptr<Database> openDatabase(const std::string& url, int connections);

}  // namespace board
