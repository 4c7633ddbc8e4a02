/*
 * Keeps the board in one SQLite file through two connections: changes go through the writer under
 * one mutex, lookups and pages through the reader under another, so reading goes on during a
 * commit. Score reports are grouped: each request thread queues a record, one thread commits the
 * whole queue in a single transaction, and the others sleep until their record is done. Failures
 * surface as DatabaseError, handed back to each thread whose report was in the failed group.
 */
#include "server/SqliteDatabase.h"

#include "server/Migrations.h"
#include "server/Queries.h"

namespace board {
namespace {

// sqlite3_errmsg describes the latest call on the connection, so call this before making another.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DatabaseError("sqlite " + what + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        // SQLite allocated the message, so it is copied and then released before the throw.
        sqlite3_free(message);
        throw DatabaseError("sqlite: " + why);
    }
}

/// A prepared statement whose parameters $1, $2… are bound in turn; finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves the statement null, so nothing leaks although the destructor
        // will not run.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound.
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
        if (rc != SQLITE_DONE) fail(db_, "step");
        return false;
    }
    /// Runs the statement to its end.
    void run() {
        while (step()) {
        }
    }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count. NULL becomes an empty string.
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : "";
    }

private:
    /// SQLite numbers named parameters in the order they first appear, so $2 may come first.
    int next() {
        // In "SET name = $2 WHERE id = $1", $2 has index 1 and $1 has index 2; looking up the name
        // lets callers bind in the order $1, $2 all the same.
        std::string name = "$" + std::to_string(++bound_);
        int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
        if (index == 0) throw DatabaseError("sqlite: no parameter " + name);
        return index;
    }
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int bound_ = 0;
};

sqlite3* open(const std::string& path) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use one
    // at once; `writing_` and `reading_` see to that.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the reason and has to be
        // closed.
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DatabaseError("cannot open " + path + ": " + why);
    }
    // Waits up to 5 seconds for a lock held by another connection or process before failing as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

/// Runs `work` in one transaction that takes the write lock at once.
template <typename Work>
void inTransaction(sqlite3* db, Work&& work) {
    // Taking the write lock up front means a transaction that reads before it writes cannot fail
    // halfway when it asks for that lock.
    exec(db, "BEGIN IMMEDIATE");
    try {
        work();
        exec(db, "COMMIT");
    } catch (...) {
        // The result is ignored so that the first error is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void migrate(sqlite3* db) {
    exec(db, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
    for (const Migration& step : migrations())
        inTransaction(db, [&] {
            // Checked under the write lock, so two servers starting on one file cannot both apply
            // a step. The return leaves only the lambda, and the empty transaction then commits.
            if (Statement(db, "SELECT 1 FROM schema_migrations WHERE version = $1")
                    .bind(std::int64_t{step.version})
                    .step())
                return;
            exec(db, step.sqlite);
            Statement(db, "INSERT INTO schema_migrations (version) VALUES ($1)").bind(std::int64_t{step.version}).run();
        });
}

std::optional<Standing> standingOf(sqlite3* db, const std::string& board, std::int64_t player) {
    Statement find(db, queries::standing);
    if (!find.bind(board).bind(player).step()) return std::nullopt;
    return Standing{find.integer(2), find.text(1), static_cast<int>(find.integer(0))};
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    writer_ = open(path);
    try {
        // With a write-ahead log the reader sees the last committed state while the writer works,
        // neither blocking the other.
        exec(writer_, "PRAGMA journal_mode = WAL");
        // Syncs the log at each commit, which is what makes a change durable by the time its
        // method returns.
        exec(writer_, "PRAGMA synchronous = FULL");
        // SQLite leaves foreign keys unenforced unless each connection asks; only the writer needs
        // them.
        exec(writer_, "PRAGMA foreign_keys = ON");
        migrate(writer_);
        // Opened last, when the tables exist. If this throws, the writer is the only handle left
        // to close.
        reader_ = open(path);
    } catch (...) {
        sqlite3_close(writer_);
        throw;
    }
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(reader_);
    sqlite3_close(writer_);
}

std::int64_t SqliteDatabase::createPlayer(const std::string& tokenHash, const std::string& name) {
    std::lock_guard lock(writing_);
    Statement insert(writer_, queries::insertPlayer);
    // The first step inserts the row and yields its id, which must be read before run() moves past
    // it. Running to the end completes the statement and so commits it.
    insert.bind(tokenHash).bind(name).step();
    std::int64_t id = insert.integer(0);
    insert.run();
    return id;
}

std::optional<Player> SqliteDatabase::playerByTokenHash(const std::string& tokenHash) {
    std::lock_guard lock(reading_);
    Statement find(reader_, queries::playerByTokenHash);
    if (!find.bind(tokenHash).step()) return std::nullopt;
    return Player{find.integer(0), find.text(1)};
}

void SqliteDatabase::renamePlayer(std::int64_t player, const std::string& name) {
    std::lock_guard lock(writing_);
    Statement(writer_, queries::renamePlayer).bind(player).bind(name).run();
}

Standing SqliteDatabase::reportScore(const std::string& board, std::int64_t player, int score) {
    // The queue holds a pointer to this local, which stays valid because the function does not
    // return before `done` is set.
    Report mine{board, player, score, {}, nullptr};
    std::unique_lock lock(queue_);
    waiting_.push_back(&mine);
    // The first report to find no commit under way commits everything waiting, its own included;
    // the others wait for that commit, or take the next one.
    while (!mine.done) {
        if (committing_) {
            // Waiting releases `queue_`. A thread that wakes with its report still queued may lead
            // the next commit: if B and C arrive while A commits, one of them commits both.
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        std::vector<Report*> together;
        // Emptying the queue here lets reports that arrive during the commit form the next group.
        together.swap(waiting_);
        lock.unlock();
        // An error in the transaction is stored in the reports, not thrown, so the lines below
        // still run and release the waiters.
        commitTogether(together);
        lock.lock();
        for (Report* r : together) r->done = true;
        committing_ = false;
        committed_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.standing;
}

void SqliteDatabase::commitTogether(const std::vector<Report*>& reports) {
    std::lock_guard lock(writing_);
    try {
        inTransaction(writer_, [&] {
            for (Report* r : reports) {
                // Every report takes a number, even one that does not beat the best; gaps do no
                // harm as only the order counts. A best of 50 reached at 3 keeps its 3 when 50 is
                // reported again, since 50 < 50 is false.
                Statement counter(writer_, "UPDATE reached_counter SET value = value + 1 RETURNING value");
                counter.step();
                std::int64_t reached = counter.integer(0);
                counter.run();
                Statement(writer_, BOARD_KEEP_BEST("$4"))
                    .bind(r->board)
                    .bind(r->player)
                    .bind(std::int64_t{r->score})
                    .bind(reached)
                    .run();
                // Read inside the transaction, so it reflects the reports handled earlier in this
                // group but not the later ones.
                r->standing = *standingOf(writer_, r->board, r->player);
            }
        });
    } catch (...) {
        // The rollback undid the whole group, so each report gets the error, including those whose
        // own statements succeeded.
        for (Report* r : reports) r->error = std::current_exception();
    }
}

BoardPage SqliteDatabase::boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) {
    std::lock_guard lock(reading_);
    // One read transaction: the total, the entries and the standing agree with each other.
    exec(reader_, "BEGIN");
    BoardPage page;
    try {
        // The statements live inside the try block, so they are finalized before the COMMIT or
        // ROLLBACK below.
        Statement total(reader_, queries::total);
        total.bind(board).step();
        page.total = total.integer(0);
        Statement top(reader_, queries::top);
        top.bind(board).bind(std::int64_t{limit});
        // Rows arrive best first, so the rank is the number of entries already stored plus one.
        while (top.step())
            page.entries.push_back(Standing{static_cast<std::int64_t>(page.entries.size()) + 1, top.text(0),
                                            static_cast<int>(top.integer(1))});
        if (me) page.me = standingOf(reader_, board, *me);
    } catch (...) {
        sqlite3_exec(reader_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec(reader_, "COMMIT");
    return page;
}

}  // namespace board
