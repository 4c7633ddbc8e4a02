#include "server/SqliteDatabase.h"

#include "server/Migrations.h"
#include "server/Queries.h"

namespace board {

/// A prepared statement with its parameters bound in order, reset when it goes.
class SqliteDatabase::Statement {
public:
    Statement(SqliteDatabase& owner, const char* sql) : owner_(owner) {
        if (sqlite3_prepare_v2(owner.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) owner.fail("prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text) {
        check(sqlite3_bind_text(stmt_, next(), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, next(), value));
        return *this;
    }
    /// Whether a row came; false once the statement is done.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) owner_.fail("step");
        return false;
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : "";
    }

private:
    /// The index of $1, $2… in turn: SQLite numbers named parameters in the order they first appear.
    int next() {
        std::string name = "$" + std::to_string(++bound_);
        int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
        if (index == 0) throw DatabaseError("sqlite: no parameter " + name);
        return index;
    }
    void check(int rc) {
        if (rc != SQLITE_OK) owner_.fail("bind");
    }
    SqliteDatabase& owner_;
    sqlite3_stmt* stmt_ = nullptr;
    int bound_ = 0;
};

SqliteDatabase::SqliteDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError("cannot open " + path + ": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA foreign_keys = ON");
        migrate();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::fail(const std::string& what) {
    throw DatabaseError("sqlite " + what + ": " + sqlite3_errmsg(db_));
}

void SqliteDatabase::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError("sqlite: " + why);
    }
}

void SqliteDatabase::migrate() {
    exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
    for (const Migration& step : migrations()) {
        exec("BEGIN IMMEDIATE");
        try {
            Statement have(*this, "SELECT 1 FROM schema_migrations WHERE version = $1");
            if (!have.bind(std::int64_t{step.version}).step()) {
                exec(step.sqlite);
                Statement record(*this, "INSERT INTO schema_migrations (version) VALUES ($1)");
                record.bind(std::int64_t{step.version}).step();
            }
            exec("COMMIT");
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
    }
}

std::int64_t SqliteDatabase::createPlayer(const std::string& tokenHash, const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement insert(*this, queries::insertPlayer);
    insert.bind(tokenHash).bind(name).step();
    return insert.integer(0);
}

std::optional<Player> SqliteDatabase::playerByTokenHash(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    Statement find(*this, queries::playerByTokenHash);
    if (!find.bind(tokenHash).step()) return std::nullopt;
    return Player{find.integer(0), find.text(1)};
}

void SqliteDatabase::renamePlayer(std::int64_t player, const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement(*this, queries::renamePlayer).bind(player).bind(name).step();
}

std::optional<Standing> SqliteDatabase::standing(const std::string& board, std::int64_t player) {
    Statement find(*this, queries::standing);
    if (!find.bind(board).bind(player).step()) return std::nullopt;
    return Standing{find.integer(2), find.text(1), static_cast<int>(find.integer(0))};
}

Standing SqliteDatabase::reportScore(const std::string& board, std::int64_t player, int score) {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
        Statement counter(*this, "UPDATE reached_counter SET value = value + 1 RETURNING value");
        counter.step();
        std::int64_t reached = counter.integer(0);
        while (counter.step()) {
        }
        Statement(*this, BOARD_KEEP_BEST("$4")).bind(board).bind(player).bind(std::int64_t{score}).bind(reached).step();
        Standing now = *standing(board, player);
        exec("COMMIT");
        return now;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

BoardPage SqliteDatabase::boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) {
    std::lock_guard lock(mutex_);
    BoardPage page;
    Statement total(*this, queries::total);
    total.bind(board).step();
    page.total = total.integer(0);
    Statement top(*this, queries::top);
    top.bind(board).bind(std::int64_t{limit});
    while (top.step())
        page.entries.push_back(
            Standing{static_cast<std::int64_t>(page.entries.size()) + 1, top.text(0), static_cast<int>(top.integer(1))});
    if (me) page.me = standing(board, *me);
    return page;
}

}  // namespace board
