#include "engine/storage/sqlite/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// SQLite's own sidecar files; they belong to the database file and move with it.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

using Row = SqliteStore::Row;
using Rows = std::map<std::string, Row>;

// How an attempt to open the file as our store ended.
struct Opened {
    enum class Kind { Ok, NotOurs, Failed } kind = Kind::Failed;
    sqlite3* db = nullptr;  // set when Ok
    std::string reason;     // set otherwise
    Rows readable;          // NotOurs because damaged: the rows of ours that could still be read
};

// Damage and foreign formats are the file's fault and send it aside; anything else (locked by
// another process, I/O error, out of memory) says nothing about the file and must not move it.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// The value in column i of a row, as a getter of ours reads it.
Row columnRow(sqlite3_stmt* stmt, int i) {
    Row row;
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            row.type = SQLITE_INTEGER;
            row.number = sqlite3_column_int64(stmt, i);
            break;
        case SQLITE_TEXT:
            row.type = SQLITE_TEXT;
            row.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        default:
            break;  // a BLOB, a NULL or a REAL: no setter of ours writes one
    }
    return row;
}

// The rows of a damaged table that can still be read, by a scan of the table itself (its index
// may be what is damaged); reading stops at the first damaged page.
Rows readableRows(sqlite3* db) {
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv NOT INDEXED", -1, &stmt, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
        Row row = columnRow(stmt, 1);
        if (row.type == 0) continue;
        rows.emplace(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))),
                     std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

Opened failure(sqlite3* db, int rc, const std::string& what) {
    Opened result;
    result.kind = isDamage(rc) ? Opened::Kind::NotOurs : Opened::Kind::Failed;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    result.reason = result.kind == Opened::Kind::NotOurs ? what + ": " + message : message;
    if (db && isDamage(rc)) result.readable = readableRows(db);
    if (db) sqlite3_close_v2(db);
    return result;
}

Opened notOurs(sqlite3* db, std::string reason, Rows readable = {}) {
    sqlite3_close_v2(db);
    return {Opened::Kind::NotOurs, nullptr, std::move(reason), std::move(readable)};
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

// What the file holds, read in one transaction.
struct Layout {
    enum class Kind { Ours, Unstamped, Empty, Foreign } kind = Kind::Foreign;
    std::string reason;  // Foreign: why
};

// Whether the table kv has our two columns, key TEXT PRIMARY KEY and value (of any declared type:
// a value column declared INTEGER still holds our texts, SQLite keeps them as written).
int readOurTable(sqlite3* db, bool& ours) {
    ours = false;
    std::vector<std::string> kinds;
    int rc = query(db, "SELECT type FROM sqlite_master WHERE name = 'kv'", kinds);
    if (rc != SQLITE_OK || kinds.size() != 1 || kinds[0] != "table") return rc;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('kv')", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    struct Column {
        std::string name, type;
        int pk;
    };
    std::vector<Column> columns;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back({text(0), text(1), sqlite3_column_int(stmt, 2)});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    ours = columns.size() == 2 && sameWord(columns[0].name, "key") && sameWord(columns[0].type, "TEXT") &&
           columns[0].pk == 1 && sameWord(columns[1].name, "value") && columns[1].pk == 0;
    return SQLITE_OK;
}

int readLayout(sqlite3* db, Layout& layout) {
    std::vector<std::string> version;
    int rc = query(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return rc;
    const int schema = version.empty() ? 0 : std::atoi(version[0].c_str());
    if (schema > SqliteStore::kSchemaVersion) {
        layout = {Layout::Kind::Foreign, "made by a newer version of the game (schema " + std::to_string(schema) + ")"};
        return SQLITE_OK;
    }
    bool ours = false;
    if ((rc = readOurTable(db, ours)) != SQLITE_OK) return rc;
    if (ours && schema == SqliteStore::kSchemaVersion)
        layout = {Layout::Kind::Ours, {}};
    else if (ours && schema == 0)
        layout = {Layout::Kind::Unstamped, {}};
    else if (schema == 0) {
        std::vector<std::string> objects;
        if ((rc = query(db, "SELECT name FROM sqlite_master", objects)) != SQLITE_OK) return rc;
        if (objects.empty())
            layout = {Layout::Kind::Empty, {}};
        else
            layout = {Layout::Kind::Foreign, "a database with other tables (first: " + objects[0] + ")"};
    } else {
        layout = {Layout::Kind::Foreign, "a database without the table kv(key TEXT PRIMARY KEY, value)"};
    }
    return SQLITE_OK;
}

// Reads the layout inside a transaction begun by begin, which the caller ends.
int readLayoutIn(sqlite3* db, const char* begin, Layout& layout) {
    int rc = sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = readLayout(db, layout);
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// Opens file and checks that it is a healthy store of ours, creating the table in a new file.
Opened openChecked(const fs::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot open");
    sqlite3_extended_result_codes(db, 1);
    // Another start may be creating the table this moment.
    sqlite3_busy_timeout(db, SqliteStore::kOpenBusyMs);
    // SQLite falls back to read-only when the file is write-protected; progress could not be kept.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        return {Opened::Kind::Failed, nullptr, "the file is read-only", {}};
    }
    // Each commit waits until its data and the journal's removal are on the disk. The removal is
    // the commit itself: FULL would leave it unsynced in the directory, and a power cut after it
    // could bring the journal back and roll an acknowledged write back; EXTRA syncs the directory.
    rc = sqlite3_exec(db, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot set up durable writes");

    // The first statement that reads the file sees its header and schema: garbage and
    // truncation show here. The full check also finds an index that disagrees with its table
    // (the file is a few kilobytes).
    std::vector<std::string> check;
    rc = query(db, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return failure(db, rc, "cannot be read as a database");
    if (check.size() != 1 || check[0] != "ok")
        return notOurs(db, "damaged database: " + (check.empty() ? std::string("no check result") : check[0]),
                       readableRows(db));

    // Read first without the write lock, which a healthy store does not need; anything to make
    // or stamp is decided again once the lock is held, since another start may have done it
    // meanwhile.
    Layout layout;
    if ((rc = readLayoutIn(db, "BEGIN", layout)) != SQLITE_OK) return failure(db, rc, "cannot read the schema");
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (layout.kind == Layout::Kind::Ours) return {Opened::Kind::Ok, db, {}, {}};
    if (layout.kind == Layout::Kind::Foreign) return notOurs(db, layout.reason);

    if ((rc = readLayoutIn(db, "BEGIN IMMEDIATE", layout)) != SQLITE_OK)
        return failure(db, rc, "cannot read the schema");
    const char* change = nullptr;
    switch (layout.kind) {
        case Layout::Kind::Empty:
            change = "CREATE TABLE kv(key TEXT PRIMARY KEY, value); PRAGMA user_version = 1";
            break;
        case Layout::Kind::Unstamped:  // restored from a text dump: the rows are ours
            change = "PRAGMA user_version = 1";
            break;
        case Layout::Kind::Ours:
            break;
        case Layout::Kind::Foreign:
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return notOurs(db, layout.reason);
    }
    if (change && (rc = sqlite3_exec(db, change, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        std::string reason = std::string("cannot create the table: ") + sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        return {Opened::Kind::Failed, nullptr, reason, {}};
    }
    if ((rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        std::string reason = std::string("cannot create the table: ") + sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        return {Opened::Kind::Failed, nullptr, reason, {}};
    }
    return {Opened::Kind::Ok, db, {}, {}};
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
    // A unique name: other starts in this folder probe at the same moment.
    std::string probe = (dataDir / ".write-test-XXXXXX").string();
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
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
    std::unique_ptr<SqliteStore> store(new SqliteStore(file, log));
    if (!store->connect(error)) return nullptr;
    // Rows carried over from a damaged file.
    if (!store->session_.empty()) store->saveSession();
    return store;
}

SqliteStore::SqliteStore(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(&log) {}

SqliteStore::~SqliteStore() { disconnect(); }

bool SqliteStore::connect(std::string& error) {
    Opened opened = openChecked(file_);
    if (opened.kind == Opened::Kind::NotOurs) {
        fs::path aside;
        if (!moveAside(file_, aside, error)) return false;
        std::string kept = opened.readable.empty() ? std::string("starting with empty progress")
                                                   : "keeping the " + std::to_string(opened.readable.size()) +
                                                         " values it could still read";
        log_->warn("progress file " + quoted(file_) + " is not a store of ours (" + opened.reason + "); moved it to " +
                   quoted(aside) + " and " + kept);
        // The session's own values win over what the old file held.
        session_.merge(opened.readable);
        opened = openChecked(file_);
    }
    if (opened.kind != Opened::Kind::Ok) {
        error = "cannot use the progress file " + quoted(file_) + ": " + opened.reason;
        return false;
    }
    db_ = opened.db;
    // During play a frame must not wait on another program: a locked write is tried again later.
    sqlite3_busy_timeout(db_, kPlayBusyMs);
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT value FROM kv WHERE key = ?1"},
        {&upsert_, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            error = "cannot use the progress file " + quoted(file_) + ": " + sqlite3_errmsg(db_);
            disconnect();
            return false;
        }
    }
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &handle_) != SQLITE_OK) handle_ = nullptr;
    counterKnown_ = false;  // another file: every entry of the copy is stale
    return true;
}

void SqliteStore::disconnect() {
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &delete_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    handle_ = nullptr;
    batchOpen_ = false;
}

namespace {

void bindKey(sqlite3_stmt* stmt, const std::string& key) {
    // The key outlives the step, so SQLite need not copy it.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

void bindRow(sqlite3_stmt* stmt, const std::string& key, const Row& row) {
    bindKey(stmt, key);
    if (row.type == SQLITE_INTEGER) sqlite3_bind_int64(stmt, 2, row.number);
    if (row.type == SQLITE_TEXT)
        sqlite3_bind_text(stmt, 2, row.text.data(), static_cast<int>(row.text.size()), SQLITE_STATIC);
}

// Steps a bound statement once and leaves it reset and unbound; the result code of the step.
int stepOnce(sqlite3_stmt* stmt, const std::function<void(sqlite3_stmt*)>& onRow = nullptr) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && onRow) onRow(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

bool sameRow(const Row& a, const Row& b) {
    return a.type == b.type && (a.type != SQLITE_INTEGER || a.number == b.number) &&
           (a.type != SQLITE_TEXT || a.text == b.text);
}

// Another file has taken the name (a sync tool replacing it), or the file is gone.
bool hasMoved(sqlite3* db) {
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

}  // namespace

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

bool SqliteStore::checkCounter() const {
    std::uint32_t now;
    if (!readCounter(now)) {
        counterKnown_ = false;
        return false;
    }
    if (!counterKnown_ || now != counter_) {
        ++generation_;
        counter_ = now;
        counterKnown_ = true;
    }
    return true;
}

bool SqliteStore::select(const std::string& key, Row& row) const {
    // A read that finds damage mends the file at once, as a write would (it changes which file
    // the store uses, not any value the game sees), and asks the new file.
    for (int attempt = 0; attempt < 2 && db_; ++attempt) {
        bindKey(select_, key);
        row = Row{};
        const int rc = stepOnce(select_, [&](sqlite3_stmt* stmt) { row = columnRow(stmt, 0); });
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
        const std::string reason = "cannot read '" + key + "': " + sqlite3_errmsg(db_);
        if (!isDamage(rc)) {
            log_->info("progress store: " + reason);
            return false;
        }
        const_cast<SqliteStore*>(this)->failed(rc, reason);
    }
    return false;
}

SqliteStore::Row SqliteStore::read(const std::string& key, bool* fresh) const {
    if (fresh) *fresh = true;
    if (unsaved_ || held_) {
        if (auto it = session_.find(key); it != session_.end()) return it->second;
    }
    const bool trusted = checkCounter();
    if (auto it = cache_.find(key); trusted && it != cache_.end() && it->second.generation == generation_)
        return it->second.row;
    Row row;
    if (select(key, row)) {
        // Read after the counter: a commit by someone else meanwhile moves the counter past it.
        cache_[key] = {row, trusted ? generation_ : 0};
        return row;
    }
    // The file cannot be read now: the last value seen stands.
    if (fresh) *fresh = false;
    auto it = cache_.find(key);
    return it != cache_.end() ? it->second.row : Row{};
}

namespace {

// A number another tool stored beyond int's range is not one of ours.
bool fitsInt(sqlite3_int64 value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

int SqliteStore::getInt(const std::string& key, int defaultValue) const {
    const Row row = read(key);
    return row.type == SQLITE_INTEGER && fitsInt(row.number) ? static_cast<int>(row.number) : defaultValue;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) const {
    Row row = read(key);
    return row.type == SQLITE_TEXT ? std::move(row.text) : defaultValue;
}

bool SqliteStore::hasKey(const std::string& key) const { return read(key).type != 0; }

void SqliteStore::setInt(const std::string& key, int value) { write(key, Row{SQLITE_INTEGER, value, {}}); }

void SqliteStore::setString(const std::string& key, const std::string& value) {
    write(key, Row{SQLITE_TEXT, 0, value});
}

void SqliteStore::deleteKey(const std::string& key) { write(key, Row{}); }

// A write the file already holds is skipped: the value was committed (durably, when it was ours)
// before the counter was read, so leaving the file alone is the same as writing it again.
void SqliteStore::write(const std::string& key, const Row& value) {
    bool fresh = false;
    const Row current = read(key, &fresh);
    session_[key] = value;
    cache_[key] = {value, generation_};
    if (!unsaved_ && fresh && sameRow(current, value)) return;
    if (holding_) {
        held_ = true;
        return;
    }
    if (batchDepth_ > 0 && !batchOpen_) {
        pending_ = true;  // written when the batch ends
        return;
    }
    if (unsaved_ || !db_ || (!batchOpen_ && hasMoved(db_))) {
        saveSession();
        return;
    }
    sqlite3_stmt* stmt = value.type == 0 ? delete_ : upsert_;
    bindRow(stmt, key, value);
    if (!step(stmt, "cannot write '" + key + "'")) return;
    // Our commit raised the counter by one; a commit by anyone else moves it further.
    if (batchOpen_)
        batchWrote_ = true;
    else if (counterKnown_)
        ++counter_;
}

bool SqliteStore::step(sqlite3_stmt* stmt, const std::string& what) {
    const int rc = stepOnce(stmt);
    if (rc == SQLITE_DONE) return true;
    const std::string reason = what + ": " + sqlite3_errmsg(db_);
    if (batchOpen_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        batchOpen_ = false;
        pending_ = true;  // the batch's writes so far are in the session
    }
    failed(rc, reason);
    return false;
}

void SqliteStore::failed(int rc, const std::string& reason) {
    // The new file is ours and fresh; damage found while making it is not mended a second time.
    if (isDamage(rc) && !mending_) {
        mending_ = true;
        mendDamage(reason);
        mending_ = false;
        return;
    }
    if (!unsaved_) log_->warn("progress is not being saved (" + reason + "); the game keeps it and tries again");
    unsaved_ = true;
    unsavedReason_ = reason;
}

bool SqliteStore::saveSession() {
    held_ = false;  // tried now: on disk, or unsaved progress
    if (db_ && hasMoved(db_)) disconnect();
    if (!db_) {
        std::string error;
        if (!connect(error)) {
            failed(SQLITE_CANTOPEN, error);
            return false;
        }
    }
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failed(rc, std::string("cannot begin writing: ") + sqlite3_errmsg(db_));
        return false;
    }
    for (const auto& [key, row] : session_) {
        sqlite3_stmt* stmt = row.type == 0 ? delete_ : upsert_;
        bindRow(stmt, key, row);
        if ((rc = stepOnce(stmt)) != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE || rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = std::string("cannot write: ") + sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        failed(rc, reason);
        return false;
    }
    if (unsaved_) log_->info("progress is being saved again");
    unsaved_ = false;
    pending_ = false;
    unsavedReason_.clear();
    retryAt_ = -1;
    counterKnown_ = false;  // the copy is read again from the file, which now holds the session
    return true;
}

void SqliteStore::mendDamage(const std::string& reason) {
    Rows readable;
    if (db_) {
        if (batchOpen_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        readable = readableRows(db_);
    }
    disconnect();
    fs::path aside;
    std::string error;
    if (!moveAside(file_, aside, error)) {
        failed(SQLITE_CANTOPEN, error);
        return;
    }
    log_->warn("progress file " + quoted(file_) + " is damaged (" + reason + "); moved it to " + quoted(aside) +
               " and keeping the " + std::to_string(readable.size()) + " values it could still read");
    session_.merge(readable);
    saveSession();
}

void SqliteStore::beginBatch() {
    if (batchDepth_++ > 0 || holding_) return;
    batchWrote_ = false;
    if ((unsaved_ || !db_ || hasMoved(db_)) && !saveSession()) return;  // the batch's writes wait in memory
    // The write lock now rather than at the first write: no other writer can slip in between a
    // read of ours and a write that depends on it, and none waits on us for longer than the batch.
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failed(rc, std::string("cannot begin a batch: ") + sqlite3_errmsg(db_));
        return;
    }
    batchOpen_ = true;
    checkCounter();  // under the lock: nobody else moves it until the commit
}

void SqliteStore::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (!batchOpen_) {
        if (pending_ || unsaved_) saveSession();
        return;
    }
    batchOpen_ = false;
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (batchWrote_ && counterKnown_) ++counter_;
        return;
    }
    const std::string reason = std::string("cannot write the batch: ") + sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    failed(rc, reason);
}

void SqliteStore::pump(double now) {
    if (!unsaved_ && !pending_) {
        retryAt_ = -1;
        return;
    }
    if (batchDepth_ > 0) return;
    if (retryAt_ < 0) retryAt_ = now + kRetrySeconds;
    if (now < retryAt_) return;
    retryAt_ = now + kRetrySeconds;
    saveSession();
}

bool SqliteStore::flush() {
    if (batchDepth_ == 0 && (unsaved_ || pending_ || held_ || !db_)) saveSession();
    return !unsaved_;
}

void SqliteStore::commitHeld() {
    if (held_ && batchDepth_ == 0) saveSession();
}

}  // namespace engine
