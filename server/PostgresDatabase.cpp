/*
 * Runs the board's statements on a fixed pool of libpq connections. The constructor opens them all
 * and migrates the schema through the first before any is lent. Each request method then takes a
 * Lease, which waits for an idle connection and gives it back on scope exit, and passes its
 * statements to one helper that turns a failure into a DatabaseError. Outside the migration each
 * statement commits by itself.
 */
#include "server/PostgresDatabase.h"

#include <memory>

#include "server/Migrations.h"
#include "server/Queries.h"

namespace board {
namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// libpq messages end in a newline and may span several lines; DatabaseError reasons are kept to
// one.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

/// Runs `sql` with text parameters; throws unless it succeeded.
Result run(PGconn* connection, const char* sql, const std::vector<std::string>& params = {}) {
    std::vector<const char*> values;
    // These pointers borrow from `params`, which outlives the call. Passing no types and no
    // lengths leaves PostgreSQL to infer each type and read each value as zero-terminated text.
    for (const std::string& p : params) values.push_back(p.c_str());
    Result result(
        PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
        &PQclear);
    ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw DatabaseError("postgresql: " + oneLine(PQerrorMessage(connection)));
    return result;
}

// Results arrive as text because the last argument of PQexecParams is 0, so numbers are parsed
// here; the column must not be NULL, which would read as an empty string and make stoll throw.
std::int64_t integer(const Result& result, int row, int column) {
    return std::stoll(PQgetvalue(result.get(), row, column));
}

std::optional<Standing> standingOf(PGconn* connection, const std::string& board, std::int64_t player) {
    Result found = run(connection, queries::standing, {board, std::to_string(player)});
    if (PQntuples(found.get()) == 0) return std::nullopt;
    // The query yields best, name, rank while Standing holds rank, name, best, hence columns 2, 1,
    // 0.
    return Standing{integer(found, 0, 2), PQgetvalue(found.get(), 0, 1), static_cast<int>(integer(found, 0, 0))};
}

}  // namespace

/// A connection borrowed from the pool for one request; one that broke is reset before it goes back.
class PostgresDatabase::Lease {
public:
    explicit Lease(PostgresDatabase& pool) : pool_(pool) {
        std::unique_lock lock(pool.mutex_);
        // Waits without a time limit. The predicate is checked again on each wakeup, since another
        // request may have taken the connection first.
        pool.returned_.wait(lock, [&] { return !pool.idle_.empty(); });
        connection_ = pool.idle_.back();
        pool.idle_.pop_back();
    }
    ~Lease() {
        // Reconnecting can be slow, so it happens before the lock is taken and other requests can
        // still borrow and return connections meanwhile.
        if (PQstatus(connection_) != CONNECTION_OK) PQreset(connection_);
        std::lock_guard lock(pool_.mutex_);
        pool_.idle_.push_back(connection_);
        pool_.returned_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return connection_; }

private:
    PostgresDatabase& pool_;
    PGconn* connection_;
};

PostgresDatabase::PostgresDatabase(const std::string& url, int connections) : url_(url) {
    try {
        for (int i = 0; i < connections; ++i) all_.push_back(connect());
        migrate(all_.front());
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the connections
        // opened so far are closed here. One that failed inside connect() was already closed there
        // and never reached the list.
        for (PGconn* c : all_) PQfinish(c);
        throw;
    }
    // From here on `idle_` shrinks and grows with the leases, while `all_` keeps every connection
    // for the destructor to close.
    idle_ = all_;
}

PostgresDatabase::~PostgresDatabase() {
    for (PGconn* c : all_) PQfinish(c);
}

PGconn* PostgresDatabase::connect() {
    PGconn* connection = PQconnectdb(url_.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        std::string why = oneLine(PQerrorMessage(connection));
        PQfinish(connection);
        throw DatabaseError("cannot connect to PostgreSQL: " + why);
    }
    run(connection, "SET client_min_messages = warning");
    return connection;
}

void PostgresDatabase::migrate(PGconn* connection) {
    // All missing steps share this one transaction: a failing step also undoes those before it,
    // and the advisory lock is released by the commit or the rollback.
    run(connection, "BEGIN");
    try {
        // Servers started together on one database migrate one after the other.
        run(connection, "SELECT pg_advisory_xact_lock(7239001)");
        run(connection, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
        for (const Migration& step : migrations()) {
            std::string version = std::to_string(step.version);
            if (PQntuples(run(connection, "SELECT 1 FROM schema_migrations WHERE version = $1", {version}).get()) > 0)
                continue;
            // A step holds several statements, which PQexec accepts in one string and PQexecParams
            // does not.
            Result done(PQexec(connection, step.postgresql), &PQclear);
            if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
                throw DatabaseError("postgresql migration " + version + ": " + oneLine(PQerrorMessage(connection)));
            run(connection, "INSERT INTO schema_migrations (version) VALUES ($1)", {version});
        }
        run(connection, "COMMIT");
    } catch (...) {
        // Run directly, with its result ignored, so that a failing rollback cannot replace the
        // exception being rethrown.
        PQclear(PQexec(connection, "ROLLBACK"));
        throw;
    }
}

std::int64_t PostgresDatabase::createPlayer(const std::string& tokenHash, const std::string& name) {
    Lease lease(*this);
    return integer(run(lease.get(), queries::insertPlayer, {tokenHash, name}), 0, 0);
}

std::optional<Player> PostgresDatabase::playerByTokenHash(const std::string& tokenHash) {
    Lease lease(*this);
    Result found = run(lease.get(), queries::playerByTokenHash, {tokenHash});
    if (PQntuples(found.get()) == 0) return std::nullopt;
    return Player{integer(found, 0, 0), PQgetvalue(found.get(), 0, 1)};
}

void PostgresDatabase::renamePlayer(std::int64_t player, const std::string& name) {
    Lease lease(*this);
    run(lease.get(), queries::renamePlayer, {std::to_string(player), name});
}

Standing PostgresDatabase::reportScore(const std::string& board, std::int64_t player, int score) {
    Lease lease(*this);
    // One statement, committed on its own; the standing is read after the commit.
    run(lease.get(), BOARD_KEEP_BEST("nextval('reached_counter')"),
        {board, std::to_string(player), std::to_string(score)});
    // The row exists whether or not this score won, so there is a standing to dereference. Its
    // rank may already count reports that other connections committed in between.
    return *standingOf(lease.get(), board, player);
}

BoardPage PostgresDatabase::boardPage(const std::string& board, int limit, std::optional<std::int64_t> me) {
    Lease lease(*this);
    BoardPage page;
    page.total = integer(run(lease.get(), queries::total, {board}), 0, 0);
    Result top = run(lease.get(), queries::top, {board, std::to_string(limit)});
    for (int row = 0; row < PQntuples(top.get()); ++row)
        page.entries.push_back(
            Standing{row + 1, PQgetvalue(top.get(), row, 0), static_cast<int>(integer(top, row, 1))});
    if (me) page.me = standingOf(lease.get(), board, *me);
    return page;
}

}  // namespace board
