#pragma once
// The statements both databases run, written once: SQLite reads $1, $2… as parameters as
// PostgreSQL does. Values only ever reach them as bound parameters.
namespace board::queries {

inline constexpr const char* insertPlayer = "INSERT INTO players (token_hash, name) VALUES ($1, $2) RETURNING id";
inline constexpr const char* playerByTokenHash = "SELECT id, name FROM players WHERE token_hash = $1";
inline constexpr const char* renamePlayer = "UPDATE players SET name = $2 WHERE id = $1";

/// $1 board, $2 player, $3 score; `reached` is the database's own next number.
#define BOARD_KEEP_BEST(reached)                                                                    \
    "INSERT INTO scores (board, player, best, reached) VALUES ($1, $2, $3, " reached                \
    ") ON CONFLICT (board, player) DO UPDATE SET best = excluded.best, reached = excluded.reached " \
    "WHERE scores.best < excluded.best"

/// best, name, rank of player $2 on board $1: one more than the entries ahead of it. Two counts of
/// ranges of scores_by_rank (a better best; the same best reached earlier): one count with an OR
/// walks the whole board.
inline constexpr const char* standing =
    "SELECT s.best, p.name, 1 + (SELECT count(*) FROM scores o WHERE o.board = s.board AND o.best > s.best) "
    "+ (SELECT count(*) FROM scores o WHERE o.board = s.board AND o.best = s.best AND o.reached < s.reached) "
    "FROM scores s JOIN players p ON p.id = s.player WHERE s.board = $1 AND s.player = $2";
inline constexpr const char* total = "SELECT count(*) FROM scores WHERE board = $1";
/// name, best of the first $2 entries of board $1, best first.
inline constexpr const char* top =
    "SELECT p.name, s.best FROM scores s JOIN players p ON p.id = s.player WHERE s.board = $1 "
    "ORDER BY s.best DESC, s.reached LIMIT $2";

}  // namespace board::queries
