#pragma once
// The player's progress on disk: one SQLite file, progress.sqlite3, in the data directory.
//
// Other tools read this file, so its layout stays exactly:
//     CREATE TABLE kv(key TEXT PRIMARY KEY, value)    -- each value an INTEGER or a TEXT
//     PRAGMA user_version = 1                          -- raised when the layout ever changes
// Outside a batch every write is its own transaction (rollback journal, synchronous=FULL): once a
// setter returns the value is on disk and survives the process being killed, so save() has
// nothing left to do. A batch (StoreBatch) is one transaction instead, begun IMMEDIATE: its
// writes are on disk together once the outermost batch ends, and none of them when the process
// dies before that. Other tools may read the file meanwhile but not write it, so a batch is a few
// calls of game logic long.
//
// Reads come from a copy of the table kept in memory, which stays correct while the file's change
// counter (4 bytes at offset 24 of its header) is the one seen when the copy was read: every
// commit by any SQLite connection in rollback-journal mode raises it, ours included, so a read
// first looks at those 4 bytes (one pread, no lock) and reads the whole table again under a shared
// lock when they moved. A writer that died in the middle of a commit had written the counter
// first, with page 1, and reading again plays its journal back. A file another tool switched to
// WAL mode (where the counter is not kept) is read straight through SQLite every time. A write of
// the value the file already holds is not made.
//
// A file that is not a store of ours (garbage, truncated, another layout, a newer version) is
// renamed aside to progress.sqlite3.corrupt-<YYYYMMDD-HHMMSS, UTC>, with -2, -3, ... added when
// that name is taken, its journal files follow it, a warning naming both files goes to the log
// and the store starts empty. The old file is never deleted.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_file;
struct sqlite3_stmt;

namespace engine {

class Log;

class SqliteStore final : public KeyValueStore {
public:
    static constexpr const char* kFileName = "progress.sqlite3";
    static constexpr int kSchemaVersion = 1;

    /// Opens the store in dataDir, creating the directory and the file when needed. When the
    /// directory cannot be created or written, its path is longer than SQLite takes (512 bytes
    /// with the file's name), or the file cannot be used, returns nullptr and
    /// puts one line for the player in error. The log receives the set-aside warnings and any
    /// later read or write failure, and must outlive the store.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& dataDir, Log& log, std::string& error);

    /// Where a bad file is moved: "<file>.corrupt-<when as UTC YYYYMMDD-HHMMSS>", or that name
    /// with "-2", "-3", ... appended when it already exists.
    static std::filesystem::path asideName(const std::filesystem::path& file, std::time_t when);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) const override;
    void deleteKey(const std::string& key) override;
    void save() override {}
    void beginBatch() override;
    void endBatch() override;

    const std::filesystem::path& file() const { return file_; }

private:
    SqliteStore(sqlite3* db, std::filesystem::path file, Log& log);
    bool prepareStatements(std::string& error);
    /// Steps select_ for key; the caller reads column 0 when it returns true, then resets.
    bool findRow(const std::string& key) const;
    /// False when the write failed; the copy in memory is then no longer trusted.
    bool finishWrite(sqlite3_stmt* stmt, const std::string& key);

    // A row as the file holds it: an INTEGER, a TEXT, or some other type no getter of ours reads.
    struct Row {
        int type = 0;
        std::int64_t number = 0;
        std::string text;
    };
    /// The copy in memory, read again when the file changed; nullptr when it cannot be trusted
    /// (WAL mode, a read error): the caller then asks SQLite itself.
    const std::unordered_map<std::string, Row>* rows() const;
    /// The change counter as the header holds it now; false when it cannot be read or the file is
    /// not in rollback-journal mode.
    bool readCounter(std::uint32_t& counter) const;
    bool reload() const;
    /// The row under key in a trusted copy, or nullptr (absent or no trusted copy: see *known).
    const Row* cachedRow(const std::string& key, bool& known) const;

    sqlite3* db_;
    std::filesystem::path file_;
    Log* log_;
    // Prepared once and kept for the store's life; every value travels as a bound parameter.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;

    sqlite3_file* handle_ = nullptr;  // SQLite's own handle on the file: reading it takes no lock
    mutable std::unordered_map<std::string, Row> rows_;
    mutable bool rowsValid_ = false;
    mutable std::uint32_t rowsCounter_ = 0;  // the change counter rows_ was read under

    int batchDepth_ = 0;
    bool batchOpen_ = false;  // the batch's transaction is open (it may have failed to begin)
};

}  // namespace engine
