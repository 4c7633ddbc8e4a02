#include "engine/storage/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// SQLite's own sidecar files; they belong to the database file and move with it.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Resets a statement and drops its bindings however the caller leaves.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// How an attempt to open the file as our store ended.
struct Opened {
    enum class Kind { Ok, NotOurs, Failed } kind = Kind::Failed;
    sqlite3* db = nullptr;  // set when Ok
    std::string reason;     // set otherwise
};

// Damage and foreign formats are the file's fault and send it aside; anything else (locked by
// another process, I/O error, out of memory) says nothing about the file and must not move it.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

Opened failure(sqlite3* db, int rc, const std::string& what) {
    Opened result;
    result.kind = isDamage(rc) ? Opened::Kind::NotOurs : Opened::Kind::Failed;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    result.reason = result.kind == Opened::Kind::NotOurs ? what + ": " + message : message;
    if (db) sqlite3_close_v2(db);
    return result;
}

Opened notOurs(sqlite3* db, std::string reason) {
    sqlite3_close_v2(db);
    return {Opened::Kind::NotOurs, nullptr, std::move(reason)};
}

// Runs a statement without parameters and collects column 0 of each row as text.
int query(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool sameWord(const std::string& a, const char* b) { return sqlite3_stricmp(a.c_str(), b) == 0; }

// True when the table kv has exactly our two columns: key TEXT PRIMARY KEY, value (no type).
bool hasOurTable(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('kv')", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    struct Column {
        std::string name, type;
        int pk;
    };
    std::vector<Column> columns;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back({text(0), text(1), sqlite3_column_int(stmt, 2)});
    }
    sqlite3_finalize(stmt);
    std::vector<std::string> kinds;
    if (query(db, "SELECT type FROM sqlite_master WHERE name = 'kv'", kinds) != SQLITE_OK) return false;
    return kinds.size() == 1 && kinds[0] == "table" && columns.size() == 2 && sameWord(columns[0].name, "key") &&
           sameWord(columns[0].type, "TEXT") && columns[0].pk == 1 && sameWord(columns[1].name, "value") &&
           columns[1].type.empty() && columns[1].pk == 0;
}

// Opens file and checks that it is a healthy store of ours, creating the table in a new file.
Opened openChecked(const fs::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    // Another program reading the file holds its lock only for moments.
    sqlite3_busy_timeout(db, 2000);
    // SQLite falls back to read-only when the file is write-protected; progress could not be kept.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        return {Opened::Kind::Failed, nullptr, "the file is read-only"};
    }
    // Each commit waits until its data and the journal's removal are on the disk.
    rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot set up durable writes");

    // The first statement that reads the file sees its header and schema: garbage and
    // truncation show here. The full check, as the file is a few kilobytes: the quick one passes
    // an index that disagrees with its rows, through which writes would land on the wrong row.
    std::vector<std::string> check;
    rc = query(db, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot be read as a database");
    if (check.size() != 1 || check[0] != "ok")
        return notOurs(db, "damaged database: " + (check.empty() ? std::string("no check result") : check[0]));

    std::vector<std::string> version;
    rc = query(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot read the schema version");
    int schema = version.empty() ? 0 : std::atoi(version[0].c_str());
    if (schema > SqliteStore::kSchemaVersion)
        return notOurs(db, "made by a newer version of the game (schema " + std::to_string(schema) + ")");

    if (schema == 0) {
        std::vector<std::string> objects;
        rc = query(db, "SELECT name FROM sqlite_master", objects);
        if (rc != SQLITE_OK) return failure(db, rc, "cannot read the schema");
        if (!objects.empty()) return notOurs(db, "a database with other tables (first: " + objects[0] + ")");
        // A brand-new file. Table and version go in together, so no half-made store is ever seen.
        char* message = nullptr;
        rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE;"
                          "CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                          "PRAGMA user_version = 1;"
                          "COMMIT;",
                          nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string reason = std::string("cannot create the table: ") + (message ? message : sqlite3_errstr(rc));
            sqlite3_free(message);
            sqlite3_close_v2(db);
            return {Opened::Kind::Failed, nullptr, reason};
        }
    } else if (schema != SqliteStore::kSchemaVersion || !hasOurTable(db)) {
        return notOurs(db, "a database without the table kv(key TEXT PRIMARY KEY, value)");
    }
    return {Opened::Kind::Ok, db, {}};
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves file and its sidecars to their aside names; on failure nothing is deleted.
bool moveAside(const fs::path& file, fs::path& target, std::string& error) {
    target = SqliteStore::asideName(file, std::time(nullptr));
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = "cannot move the unreadable progress file " + quoted(file) + " aside: " + ec.message();
        return false;
    }
    // A journal left behind would be played back into the new, empty file.
    for (const char* sidecar : kSidecars) {
        fs::path from = file.string() + sidecar;
        if (!pathExists(from)) continue;
        fs::rename(from, target.string() + sidecar, ec);
        if (ec) {
            error = "cannot move " + quoted(from) + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

// Creates dataDir when needed and proves it can hold new files.
bool prepareDirectory(const fs::path& dataDir, std::string& error) {
    if (dataDir.empty()) {
        error = "no data directory: give --data-dir DIR or set RIMWHIRL_DATA_DIR or HOME";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot create the data directory " + quoted(dataDir) + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(dataDir, ec)) {
        error = "the data directory " + quoted(dataDir) + " is not a directory";
        return false;
    }
    // SQLite needs to create its journal next to the file, so the directory itself must be
    // writable; permission bits alone do not tell (root, read-only mounts).
    fs::path probe = dataDir / (".write-test-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write to the data directory " + quoted(dataDir) + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    fs::remove(probe, ec);
    return true;
}

}  // namespace

std::filesystem::path SqliteStore::asideName(const std::filesystem::path& file, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = file.string() + ".corrupt-" + stamp;
    fs::path candidate = base;
    for (int n = 2; pathExists(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& dataDir, Log& log, std::string& error) {
    fs::path file = dataDir / kFileName;
    // SQLite takes file names up to its own limit (512 bytes on Unix), far below the system's: a
    // deeper folder would only fail later as "unable to open database file". Checked before any
    // folder is made for it.
    const std::size_t length = fs::absolute(file).string().size();
    if (const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr); vfs && length > static_cast<std::size_t>(vfs->mxPathname)) {
        error = "the data directory " + quoted(dataDir) + " is too long for the progress file (" +
                std::to_string(length) + " bytes with its name, at most " + std::to_string(vfs->mxPathname) + ")";
        return nullptr;
    }
    if (!prepareDirectory(dataDir, error)) return nullptr;

    Opened opened = openChecked(file);
    if (opened.kind == Opened::Kind::NotOurs) {
        fs::path aside;
        if (!moveAside(file, aside, error)) return nullptr;
        log.warn("progress file " + quoted(file) + " is not a store of ours (" + opened.reason + "); moved it to " +
                 quoted(aside) + " and starting with empty progress");
        opened = openChecked(file);
    }
    if (opened.kind != Opened::Kind::Ok) {
        error = "cannot use the progress file " + quoted(file) + ": " + opened.reason;
        return nullptr;
    }

    std::unique_ptr<SqliteStore> store(new SqliteStore(opened.db, file, log));
    if (!store->prepareStatements(error)) return nullptr;
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::filesystem::path file, Log& log)
    : db_(db), file_(std::move(file)), log_(&log) {
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &handle_) != SQLITE_OK) handle_ = nullptr;
}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(selectAll_);
    sqlite3_close_v2(db_);
}

bool SqliteStore::prepareStatements(std::string& error) {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM kv WHERE key = ?1"},
        {&upsert_, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM kv WHERE key = ?1"},
        {&selectAll_, "SELECT key, value FROM kv"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            error = "cannot use the progress file " + quoted(file_) + ": " + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

namespace {

void bindKey(sqlite3_stmt* stmt, const std::string& key) {
    // The key outlives the step, so SQLite need not copy it.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

bool SqliteStore::findRow(const std::string& key) const {
    bindKey(select_, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) log_->warn("progress store: cannot read '" + key + "': " + sqlite3_errmsg(db_));
    return false;
}

bool SqliteStore::readCounter(std::uint32_t& counter) const {
    if (!handle_ || !handle_->pMethods) return false;
    // Bytes 18 and 19 are the read and write versions: 1 for a rollback journal, 2 for WAL.
    unsigned char header[10];
    if (handle_->pMethods->xRead(handle_, header, sizeof header, 18) != SQLITE_OK) return false;
    if (header[0] != 1 || header[1] != 1) return false;
    counter = (std::uint32_t{header[6]} << 24) | (std::uint32_t{header[7]} << 16) | (std::uint32_t{header[8]} << 8) |
              std::uint32_t{header[9]};
    return true;
}

bool SqliteStore::reload() const {
    rowsValid_ = false;
    rows_.clear();
    // One read transaction: its shared lock keeps every other writer from committing between the
    // rows read and the counter read after them.
    // Inside a batch the transaction is open already, with the write lock that implies.
    const bool own = sqlite3_get_autocommit(db_) != 0;
    if (own && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    int rc;
    {
        StatementUse use{selectAll_};
        while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(selectAll_, 0);
            if (!key) continue;  // a NULL key no getter can ask for
            Row& row = rows_[std::string(reinterpret_cast<const char*>(key),
                                         static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 0)))];
            row.type = sqlite3_column_type(selectAll_, 1);
            if (row.type == SQLITE_INTEGER) row.number = sqlite3_column_int64(selectAll_, 1);
            if (row.type == SQLITE_TEXT)
                row.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(selectAll_, 1)),
                                static_cast<std::size_t>(sqlite3_column_bytes(selectAll_, 1)));
        }
    }
    const bool ok = rc == SQLITE_DONE && readCounter(rowsCounter_);
    if (own) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    rowsValid_ = ok;
    return ok;
}

const std::unordered_map<std::string, SqliteStore::Row>* SqliteStore::rows() const {
    std::uint32_t now;
    if (!readCounter(now)) {
        rowsValid_ = false;
        return nullptr;
    }
    if (rowsValid_ && now == rowsCounter_) return &rows_;
    return reload() ? &rows_ : nullptr;
}

const SqliteStore::Row* SqliteStore::cachedRow(const std::string& key, bool& known) const {
    const auto* all = rows();
    known = all != nullptr;
    if (!all) return nullptr;
    auto it = all->find(key);
    return it == all->end() ? nullptr : &it->second;
}

namespace {

// A number another tool stored beyond int's range is not one of ours.
bool fitsInt(sqlite3_int64 value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

int SqliteStore::getInt(const std::string& key, int defaultValue) const {
    bool known;
    if (const Row* row = cachedRow(key, known); known)
        return row && row->type == SQLITE_INTEGER && fitsInt(row->number) ? static_cast<int>(row->number)
                                                                           : defaultValue;
    StatementUse use{select_};
    if (!findRow(key) || sqlite3_column_type(select_, 0) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(select_, 0);
    return fitsInt(value) ? static_cast<int>(value) : defaultValue;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) const {
    bool known;
    if (const Row* row = cachedRow(key, known); known)
        return row && row->type == SQLITE_TEXT ? row->text : defaultValue;
    StatementUse use{select_};
    if (!findRow(key) || sqlite3_column_type(select_, 0) != SQLITE_TEXT) return defaultValue;
    const unsigned char* text = sqlite3_column_text(select_, 0);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
}

bool SqliteStore::hasKey(const std::string& key) const {
    bool known;
    if (const Row* row = cachedRow(key, known); known) return row != nullptr;
    StatementUse use{select_};
    return findRow(key);
}

// A write the file already holds is skipped: the value was committed (durably, when it was ours)
// before the counter was read, so leaving the file alone is the same as writing it again. After a
// real write the copy is read again: the counter moved, and a commit by someone else right after
// ours could not be told apart from it. Inside a batch nobody else can commit, so the copy takes
// the write itself and stays.
void SqliteStore::setInt(const std::string& key, int value) {
    bool known;
    if (const Row* row = cachedRow(key, known); row && row->type == SQLITE_INTEGER && row->number == value) return;
    StatementUse use{upsert_};
    bindKey(upsert_, key);
    sqlite3_bind_int64(upsert_, 2, value);
    if (finishWrite(upsert_, key) && batchOpen_ && rowsValid_) rows_[key] = Row{SQLITE_INTEGER, value, {}};
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    bool known;
    if (const Row* row = cachedRow(key, known); row && row->type == SQLITE_TEXT && row->text == value) return;
    StatementUse use{upsert_};
    bindKey(upsert_, key);
    sqlite3_bind_text(upsert_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (finishWrite(upsert_, key) && batchOpen_ && rowsValid_) rows_[key] = Row{SQLITE_TEXT, 0, value};
}

void SqliteStore::deleteKey(const std::string& key) {
    bool known;
    if (const Row* row = cachedRow(key, known); known && !row) return;
    StatementUse use{delete_};
    bindKey(delete_, key);
    if (finishWrite(delete_, key) && batchOpen_ && rowsValid_) rows_.erase(key);
}

// Runs the bound write statement (the caller resets it). Outside a transaction each statement
// commits on its own, so the value is on disk when this returns.
bool SqliteStore::finishWrite(sqlite3_stmt* stmt, const std::string& key) {
    if (!batchOpen_) rowsValid_ = false;
    if (sqlite3_step(stmt) == SQLITE_DONE) return true;
    rowsValid_ = false;
    log_->warn("progress store: cannot write '" + key + "': " + sqlite3_errmsg(db_));
    return false;
}

void SqliteStore::beginBatch() {
    if (batchDepth_++ > 0) return;
    // The write lock now rather than at the first write: no other writer can slip in between a
    // read of ours and a write that depends on it, and none waits on us for longer than the batch.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log_->warn(std::string("progress store: cannot begin a batch (writing one by one): ") + sqlite3_errmsg(db_));
        return;
    }
    batchOpen_ = true;
}

void SqliteStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0 || !batchOpen_) return;
    batchOpen_ = false;
    rowsValid_ = false;  // the commit moves the counter
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
    log_->warn(std::string("progress store: cannot write the batch: ") + sqlite3_errmsg(db_));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace engine
