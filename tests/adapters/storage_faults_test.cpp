// The progress file against the world outside the game: writes that fail during play, damage
// found after start-up, several first starts at once, files restored from a text dump, values of
// types no setter writes, and a table other tools filled.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/support/storage_files.h"

using namespace engine;
using namespace storagetest;
namespace fs = std::filesystem;

namespace {

class StoreFaults : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> open() {
        std::string error;
        auto store = SqliteStore::open(dir.path, log, error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    fs::path file() const { return dir.path / SqliteStore::kFileName; }
    std::string onFile(const std::string& key) const {
        return queryText(file(), "SELECT typeof(value) || ' ' || value FROM kv WHERE key = '" + key + "'");
    }
    // The warnings about the file (the log also has lines for --verbose).
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& line : log.lines())
            if (line.find("not being saved") != std::string::npos || line.find("moved it to") != std::string::npos)
                found.push_back(line);
        return found;
    }
    TempDir dir;
    Log log;
};

// --- Writes that fail during play ---------------------------------------------------------

struct WriteFailure {
    const char* name;
    // Both run with the store open; `other` is a connection a case may keep between them.
    std::function<void(const fs::path& file, sqlite3*& other)> breakWrites;
    std::function<void(const fs::path& file, sqlite3*& other)> mend;
    // Found in the one warning; nullptr when the store simply carries on (a file replaced or
    // removed is made again at once).
    const char* reason;
};

void PrintTo(const WriteFailure& f, std::ostream* os) { *os << f.name; }

void nothing(const fs::path&, sqlite3*&) {}

class FailingWrites : public StoreFaults, public ::testing::WithParamInterface<WriteFailure> {
protected:
    void TearDown() override { sqlite3_close(other); }
    sqlite3* other = nullptr;
};

// The session plays on exactly as if every write had succeeded; the failure is said once, shown
// while it lasts, and everything the session wrote reaches the file in the retry after the cause
// is gone (pump tries every few seconds of the game's clock).
TEST_P(FailingWrites, KeepTheSessionAndWriteItAllWhenTheyComeBack) {
    auto store = open();
    store->setInt("LEVEL", 4);
    store->setString("ID", "a");
    store->setInt("OLD", 1);
    GetParam().breakWrites(file(), other);

    store->setInt("LEVEL", 5);
    {
        const StoreBatch batch(*store);
        store->setInt("COUNT", 2);
        store->deleteKey("OLD");
        store->setInt("LEVEL", 6);
    }
    store->setString("ID", "b");
    const auto expectSession = [&] {
        EXPECT_EQ(store->getInt("LEVEL"), 6);
        EXPECT_EQ(store->getInt("COUNT"), 2);
        EXPECT_EQ(store->getString("ID"), "b");
        EXPECT_FALSE(store->hasKey("OLD"));
    };
    expectSession();
    const bool fails = GetParam().reason != nullptr;
    EXPECT_EQ(store->unsavedProgress(), fails);
    ASSERT_EQ(warnings().size(), fails ? 1u : 0u);
    if (fails) {
        EXPECT_NE(warnings()[0].find(GetParam().reason), std::string::npos) << warnings()[0];
    }

    store->pump(10);  // the first look starts the wait
    store->pump(12);
    EXPECT_EQ(store->unsavedProgress(), fails);
    GetParam().mend(file(), other);
    store->pump(12.9);
    EXPECT_EQ(store->unsavedProgress(), fails);
    store->pump(13);
    EXPECT_FALSE(store->unsavedProgress());
    expectSession();
    EXPECT_EQ(onFile("LEVEL"), "integer 6");
    EXPECT_EQ(onFile("COUNT"), "integer 2");
    EXPECT_EQ(onFile("ID"), "text b");
    EXPECT_EQ(onFile("OLD"), "<no row>");
    EXPECT_EQ(warnings().size(), fails ? 1u : 0u);
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingWrites,
    ::testing::Values(
        WriteFailure{
            "AnotherProgramHoldsTheLock",
            [](const fs::path& file, sqlite3*& other) {
                ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            },
            [](const fs::path&, sqlite3*& other) { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); },
            "locked"},
        WriteFailure{"JournalCannotBeMade",
                     [](const fs::path& file, sqlite3*&) { fs::create_directory(file.string() + "-journal"); },
                     [](const fs::path& file, sqlite3*&) { fs::remove(file.string() + "-journal"); }, "I/O error"},
        WriteFailure{"TriggerRefusesWrites",
                     [](const fs::path& file, sqlite3*&) {
                         for (const char* op : {"INSERT", "UPDATE", "DELETE"})
                             execSql(file, std::string("CREATE TRIGGER refuse_") + op + " BEFORE " + op +
                                               " ON kv BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END");
                     },
                     [](const fs::path& file, sqlite3*&) {
                         execSql(file,
                                 "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE; DROP TRIGGER "
                                 "refuse_DELETE");
                     },
                     "refused by a trigger"},
        WriteFailure{"FileReplaced",
                     [](const fs::path& file, sqlite3*&) {
                         const fs::path copy = file.string() + ".synced";
                         fs::copy_file(file, copy);
                         fs::rename(copy, file);
                     },
                     nothing, nullptr},
        WriteFailure{"FileRemoved", [](const fs::path& file, sqlite3*&) { fs::remove(file); }, nothing, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Damage found after start-up ----------------------------------------------------------

// A store whose index entry for LEVEL points at a row that does not exist: the quick check
// passes, every lookup of LEVEL finds damage. The change counter is raised as any writer would.
void damageTheIndex(const fs::path& file) {
    const int pageSize = std::stoi(queryText(file, "PRAGMA page_size"));
    const int root = std::stoi(queryText(file, "SELECT rootpage FROM sqlite_master WHERE type = 'index'"));
    std::string bytes = readFile(file);
    // The index record: header (3 bytes: its size, a text of 5, a one-byte integer), "LEVEL", rowid.
    const std::string entry = std::string("\x03\x17\x01", 3) + "LEVEL";
    const std::size_t at = bytes.find(entry, static_cast<std::size_t>((root - 1) * pageSize));
    ASSERT_LT(at, static_cast<std::size_t>(root * pageSize)) << "no index entry for LEVEL";
    bytes[at + entry.size()] = 99;
    bytes[27] = static_cast<char>(bytes[27] + 1);
    writeFile(file, bytes);
    ASSERT_EQ(queryText(file, "PRAGMA quick_check"), "ok");
}

void fillForDamage(KeyValueStore& store) {
    // LEVEL after a few others: its rowid takes a byte of its own in the index.
    for (int i = 0; i < 10; ++i) store.setInt("filler" + std::to_string(i), i);
    store.setInt("LEVEL", 7);
    store.setString("ID", "x");
}

// Found at start-up or by a later write, damage is handled alike: the file set aside byte for
// byte, a new one holding every row that could still be read and the session's own values.
TEST_F(StoreFaults, DamagedIndexIsSetAsideKeepingTheReadableRowsAndTheSession) {
    for (const bool whilePlaying : {false, true}) {
        SCOPED_TRACE(whilePlaying ? "while playing" : "at start-up");
        fs::remove_all(dir.path);
        log.clear();
        std::unique_ptr<SqliteStore> store;
        std::string damaged;
        fillForDamage(*open());
        if (whilePlaying) {
            store = open();
            EXPECT_EQ(store->getInt("LEVEL"), 7);
        }
        damageTheIndex(file());
        damaged = readFile(file());
        if (!whilePlaying) store = open();
        ASSERT_NE(store, nullptr);
        store->setInt("LEVEL", 8);

        EXPECT_EQ(store->getInt("LEVEL"), 8);
        EXPECT_EQ(store->getString("ID"), "x");
        EXPECT_FALSE(store->unsavedProgress());
        const auto aside = asideFiles(dir.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), damaged);
        ASSERT_EQ(warnings().size(), 1u);
        EXPECT_NE(warnings()[0].find(aside[0].string()), std::string::npos) << warnings()[0];
        EXPECT_EQ(queryText(file(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(onFile("LEVEL"), "integer 8");
        EXPECT_EQ(onFile("ID"), "text x");
        EXPECT_EQ(onFile("filler9"), "integer 9");
    }
}

// --- Several first starts at once ---------------------------------------------------------

// Processes started together on a folder without a store (a double-click, two launchers) all
// open the same new file; none fails and nothing is set aside.
TEST_F(StoreFaults, SimultaneousFirstStartsAllOpenTheSameFile) {
    constexpr int kRounds = 25;
    constexpr int kStarts = 4;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path data = dir.path / std::to_string(round);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kStarts; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(gate[1]);
                char c;
                if (read(gate[0], &c, 1) != 0) _exit(4);  // all go when the gate closes
                Log childLog;
                std::string error;
                auto store = SqliteStore::open(data, childLog, error);
                if (!store) {
                    std::fprintf(stderr, "start %d: %s\n", i, error.c_str());
                    _exit(1);
                }
                for (const auto& line : childLog.lines()) std::fprintf(stderr, "start %d: %s\n", i, line.c_str());
                _exit(childLog.lines().empty() ? 0 : 2);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_TRUE(asideFiles(data).empty()) << "round " << round;
        EXPECT_EQ(queryText(data / SqliteStore::kFileName, "PRAGMA user_version"), "1");
    }
}

// --- Files of ours in other shapes --------------------------------------------------------

struct OurFile {
    const char* name;
    const char* sql;
};

void PrintTo(const OurFile& f, std::ostream* os) { *os << f.name; }

class OurFiles : public StoreFaults, public ::testing::WithParamInterface<OurFile> {};

// A file restored from a text dump has our table at version 0; a value column declared INTEGER
// still keeps our values as written. Both are ours: the rows stay and the version is stamped.
TEST_P(OurFiles, AreKeptAndStamped) {
    execSql(file(), GetParam().sql);
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("LEVEL", 1), 12);
    EXPECT_EQ(store->getString("ID"), "x");
    store->setInt("LEVEL", 13);
    EXPECT_EQ(onFile("LEVEL"), "integer 13");
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "1");
    EXPECT_TRUE(asideFiles(dir.path).empty());
    EXPECT_TRUE(warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OurFiles,
    ::testing::Values(OurFile{"RestoredFromADump",
                              "BEGIN TRANSACTION; CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                              "INSERT INTO kv VALUES('LEVEL',12); INSERT INTO kv VALUES('ID','x'); COMMIT;"},
                      OurFile{"ValueDeclaredInteger",
                              "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER);"
                              "INSERT INTO kv VALUES('LEVEL', 12), ('ID', 'x'); PRAGMA user_version = 1"},
                      OurFile{"ValueDeclaredIntegerRestored",
                              "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER);"
                              "INSERT INTO kv VALUES('LEVEL', 12), ('ID', 'x')"}),
    [](const auto& info) { return std::string(info.param.name); });

// BLOBs come only from other tools: a BLOB value reads as absent, and a key stored as a BLOB
// with the same bytes as one of ours is a different key.
TEST_F(StoreFaults, BlobsReadAsAbsent) {
    open()->setInt("LEVEL", 5);
    execSql(file(), "INSERT INTO kv VALUES(CAST('LEVEL' AS BLOB), 99), ('BLOBBED', X'01'), ('ID', 'x')");
    for (int pass = 0; pass < 2; ++pass) {
        auto store = open();
        EXPECT_EQ(store->getInt("LEVEL"), 5);
        EXPECT_FALSE(store->hasKey("BLOBBED"));
        EXPECT_EQ(store->getInt("BLOBBED", -1), -1);
        EXPECT_EQ(store->getString("BLOBBED", "none"), "none");
        store->setString("ID", "y");  // a commit of ours: the copy in memory carries on
        EXPECT_EQ(store->getInt("LEVEL"), 5);
    }
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// --- A table other tools filled -----------------------------------------------------------

// With many rows of another tool's, the copy in memory holds the keys the game uses, and the
// game's own commits do not make it read the file again; another tool's commit still shows.
TEST_F(StoreFaults, CopyInMemoryHoldsOnlyTheKeysTheGameUses) {
    open().reset();
    execSql(file(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO kv SELECT 'tool' || i, i FROM n");
    auto store = open();
    for (int i = 0; i < 50; ++i) {
        const StoreBatch batch(*store);
        store->setInt("LEVEL", store->getInt("LEVEL", 1) + 1);
        store->setInt("COUNT", i);
    }
    EXPECT_EQ(store->getInt("LEVEL"), 51);
    EXPECT_EQ(store->getInt("tool77"), 77);
    EXPECT_EQ(store->cachedKeys(), 3u);
    EXPECT_EQ(onFile("LEVEL"), "integer 51");
    execSql(file(), "UPDATE kv SET value = 3 WHERE key = 'LEVEL'");
    EXPECT_EQ(store->getInt("LEVEL"), 3);
}

}  // namespace
