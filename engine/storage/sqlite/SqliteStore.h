#pragma once
// The player's progress on disk: one SQLite file, progress.sqlite3, in the data directory.
//
// Other tools read this file, so its layout stays exactly:
//     CREATE TABLE kv(key TEXT PRIMARY KEY, value)    -- each value an INTEGER or a TEXT
//     PRAGMA user_version = 1                          -- raised when the layout ever changes
// A file restored from a text dump has the table but version 0; it is ours and gets its version.
// Outside a batch every write is its own transaction (rollback journal, synchronous=EXTRA: the
// journal's removal, which is the commit, is synced too): once a setter returns the value is on
// disk and survives the process being killed or the power failing, so save() has
// nothing left to do. A batch (StoreBatch) is one transaction instead, begun IMMEDIATE: its
// writes are on disk together once the outermost batch ends, and none of them when the process
// dies before that.
//
// Writes that fail (a full disk, another program holding the lock, a journal that cannot be
// made, the file replaced under the game, a trigger refusing them) lose nothing of the session:
// every value written since start-up is kept in memory, reads see it, and all of it is written
// again in one transaction at the next write, at pump() every kRetrySeconds, and at flush(). The
// file is reopened first when another one has taken its name. Meanwhile unsavedProgress() is
// true, and the log has one warning with the reason. A lock is waited for kPlayBusyMs at most.
//
// Reads come from a copy of the keys the game asked for, kept in memory while the file's change
// counter (4 bytes at offset 24 of its header) stays where it was: every commit by any SQLite
// connection in rollback-journal mode raises it, ours included, so a read first looks at those 4
// bytes (one pread, no lock) and asks the file again when they moved for another reason than our
// own commit. A file another tool switched to WAL mode (where the counter is not kept) is asked
// every time. A write of the value the file already holds is not made. A key stored as a BLOB,
// or a value that is neither an INTEGER nor a TEXT, reads as absent.
//
// A run that tells nothing of a write before it is on disk (a headless run, whose trace waits for
// its progress) may hold its writes instead: after holdWrites(), writes outside a batch stay in
// memory, reads see them, and commitHeld() or flush() writes them in one transaction. A kill or
// a power cut then loses the writes held, none that were told of.
//
// A file that is not a store of ours (garbage, another layout, a newer version) or that fails the
// integrity check, at start-up or on any later read or write, is renamed aside to
// progress.sqlite3.corrupt-<YYYYMMDD-HHMMSS, UTC>, with -2, -3, ... added when that name is taken;
// its journal files follow it, a warning naming both files goes to the log and a new file takes
// the rows of ours that could still be read and the session's values. The old file is never
// deleted. Any number of processes may open a folder without a store at once: one creates the
// table and the others use it.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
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
    /// How long a write waits for another program's lock during play, in milliseconds.
    static constexpr int kPlayBusyMs = 3;
    /// How long opening waits for it (another start creating the file), in milliseconds.
    static constexpr int kOpenBusyMs = 2000;
    /// Seconds between two tries of pump() while writes fail.
    static constexpr double kRetrySeconds = 3;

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
    bool unsavedProgress() const override { return unsaved_; }

    /// Tries the failed writes again when kRetrySeconds have passed since the last try; now is
    /// any clock in seconds (the game's).
    void pump(double now);
    /// Tries the failed writes again now; true when everything the session wrote is on disk.
    bool flush();
    /// From now on writes wait in memory for commitHeld() or flush(), batches too.
    void holdWrites() { holding_ = true; }
    /// Writes are waiting in memory for commitHeld(); once it failed they are unsaved progress.
    bool writesHeld() const { return held_; }
    /// Writes what is held in one transaction (outside a batch); a failure leaves it unsaved.
    void commitHeld();
    /// Why the last write failed, while unsavedProgress().
    const std::string& unsavedReason() const { return unsavedReason_; }
    /// How many keys the copy in memory holds (those read or written since start-up).
    std::size_t cachedKeys() const { return cache_.size(); }

    const std::filesystem::path& file() const { return file_; }

    // A value as the file holds it: an INTEGER, a TEXT, or absent (type 0; any other type too).
    struct Row {
        int type = 0;
        std::int64_t number = 0;
        std::string text;
    };

private:
    SqliteStore(std::filesystem::path file, Log& log);
    /// Opens file_ as a checked store; a bad one is set aside and the rows of ours it could still
    /// give join the session. False with error set when the file cannot be used.
    bool connect(std::string& error);
    void disconnect();
    /// The value a read sees: the session's while writes fail, else the file's; *fresh false
    /// when the file could not be read and the last value seen stands in.
    Row read(const std::string& key, bool* fresh = nullptr) const;
    /// Asks the file for key; false when it could not be read.
    bool select(const std::string& key, Row& row) const;
    void write(const std::string& key, const Row& value);
    /// Runs a bound write statement; false when it failed (handled already).
    bool step(sqlite3_stmt* stmt, const std::string& what);
    /// Writes everything the session holds in one transaction; false when it failed.
    bool saveSession();
    /// Handles a failed statement: damage mends the file, anything else leaves the session
    /// unsaved (the first time with a warning).
    void failed(int rc, const std::string& what);
    /// Sets the damaged file aside and makes a new one from its readable rows and the session.
    void mendDamage(const std::string& reason);
    /// The change counter as the header holds it now; false when it cannot be read or the file is
    /// not in rollback-journal mode.
    bool readCounter(std::uint32_t& counter) const;
    /// Looks at the counter: when it moved, the copy in memory is stale. False when it cannot be
    /// trusted at all (WAL mode).
    bool checkCounter() const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    Log* log_;
    // Prepared once per connection; every value travels as a bound parameter.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_file* handle_ = nullptr;  // SQLite's own handle on the file: reading it takes no lock

    // The copy in memory: an entry is fresh when its generation is the current one, which rises
    // whenever someone else changed the file. A stale entry is still the last value known, used
    // when the file cannot be read.
    struct Cached {
        Row row;
        std::uint64_t generation = 0;
    };
    mutable std::unordered_map<std::string, Cached> cache_;
    mutable std::uint64_t generation_ = 1;
    mutable std::uint32_t counter_ = 0;  // the change counter the fresh entries were read under
    mutable bool counterKnown_ = false;

    std::map<std::string, Row> session_;  // every value written since start-up; type 0: deleted
    bool unsaved_ = false;
    bool pending_ = false;  // a batch holds writes in memory that it could not make
    bool holding_ = false;  // holdWrites() was asked for
    bool held_ = false;     // and writes are waiting for commitHeld()
    bool mending_ = false;
    std::string unsavedReason_;
    double retryAt_ = -1;  // pump's next try; -1 until pump first sees the failure

    int batchDepth_ = 0;
    bool batchOpen_ = false;   // the batch's transaction is open
    bool batchWrote_ = false;  // and has changed the file
};

}  // namespace engine
