// The key-value stores: the shared contract, the progress file on disk (layout, durability,
// damaged files set aside) and where the data directory is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/storage/MemoryStore.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/support/storage_files.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using namespace storagetest;

// --- The contract every store keeps -------------------------------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const fs::path& dir, Log& log)> make;
};

void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

class StoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store = GetParam().make(dir.path, log);
        ASSERT_NE(store, nullptr);
    }
    TempDir dir;
    Log log;
    std::unique_ptr<KeyValueStore> store;
};

TEST_P(StoreContract, AbsentKeysReadAsDefaultsAndReadsNeverWrite) {
    EXPECT_EQ(store->getInt("LEVEL", 1), 1);
    EXPECT_EQ(store->getInt("LEVEL"), 0);
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "");
    EXPECT_EQ(store->getString("__LEADERBOARDID", "none"), "none");
    EXPECT_FALSE(store->hasKey("LEVEL"));
    EXPECT_FALSE(store->hasKey("__LEADERBOARDID"));
}

TEST_P(StoreContract, RoundTripsAndOverwrites) {
    // Keys and texts that would break SQL pasted into a statement, and bytes that C strings lose.
    const std::string nul("a\0b", 3);
    const std::vector<std::string> keys = {
        "LEVEL", "", "it's", "say \"hi\"", "x'; DROP TABLE kv; --", "a;b;c", "ünï \t code", nul};
    const std::vector<int> ints = {0, 1, -1, 999, INT_MAX, INT_MIN};
    const std::vector<std::string> texts = {"", "CgkI_leaderboard", "'); DELETE FROM kv; --", "line\nbreak", nul};
    for (const auto& key : keys) {
        SCOPED_TRACE("key '" + key + "'");
        for (int value : ints) {
            store->setInt(key, value);
            EXPECT_EQ(store->getInt(key, 12345), value);
        }
        for (const auto& text : texts) {
            store->setString(key, text);
            EXPECT_EQ(store->getString(key, "default"), text);
        }
        EXPECT_TRUE(store->hasKey(key));
    }
    // Every key kept its own value: nothing leaked between them.
    for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], static_cast<int>(i) * 7);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->getInt(keys[i], -1), static_cast<int>(i) * 7);
    EXPECT_EQ(store->getInt("x", -1), -1);  // the DROP TABLE key did nothing to the table
}

TEST_P(StoreContract, OtherKindReadsAsDefaultAndDeleteRemoves) {
    store->setString("__LEADERBOARDID", "3");
    store->setInt("LEVEL", 5);
    EXPECT_EQ(store->getInt("__LEADERBOARDID", -1), -1);
    EXPECT_EQ(store->getString("LEVEL", "none"), "none");
    EXPECT_TRUE(store->hasKey("__LEADERBOARDID"));

    store->deleteKey("LEVEL");
    store->deleteKey("never there");
    EXPECT_FALSE(store->hasKey("LEVEL"));
    EXPECT_EQ(store->getInt("LEVEL", 1), 1);
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "3");
    store->save();
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&, Log&) -> std::unique_ptr<KeyValueStore> {
                                    return std::make_unique<MemoryStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const fs::path& dir, Log& log) -> std::unique_ptr<KeyValueStore> {
                                    std::string error;
                                    auto store = SqliteStore::open(dir, log, error);
                                    EXPECT_EQ(error, "");
                                    return store;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The progress file --------------------------------------------------------------------

class SqliteStoreFile : public ::testing::Test {
protected:
    std::unique_ptr<SqliteStore> open() {
        std::string error;
        auto store = SqliteStore::open(dir.path, log, error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    fs::path file() const { return dir.path / "progress.sqlite3"; }
    TempDir dir;
    Log log;
};

TEST_F(SqliteStoreFile, CreatesTheDirectoryAndTheLayoutOtherToolsRead) {
    dir.path /= "nested/data";
    {
        auto store = open();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->file(), file());
        store->setInt("LEVEL", 12);
        store->setString("__LEADERBOARDID", "board");
    }
    EXPECT_EQ(queryText(file(), "SELECT sql FROM sqlite_master WHERE name = 'kv'"),
              "CREATE TABLE kv(key TEXT PRIMARY KEY, value)");
    EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "1");
    EXPECT_EQ(queryText(file(), "SELECT typeof(value) || ' ' || value FROM kv WHERE key = 'LEVEL'"), "integer 12");
    EXPECT_EQ(queryText(file(), "SELECT typeof(value) || ' ' || value FROM kv WHERE key = '__LEADERBOARDID'"),
              "text board");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreFile, ReopenKeepsValuesAndForeignWritesAreRead) {
    {
        auto store = open();
        store->setInt("LEVEL_PLAYED", 37);
        store->setString("__LEADERBOARDID", "id");
        store->setInt("gone", 1);
        store->deleteKey("gone");
    }
    execSql(file(), "INSERT INTO kv VALUES('FROM_TOOL', 8), ('BIG', 5000000000), ('REAL', 1.5)");
    auto store = open();
    EXPECT_EQ(store->getInt("LEVEL_PLAYED", 1), 37);
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "id");
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_EQ(store->getInt("FROM_TOOL", 0), 8);
    // Values no setter of ours can have written read as absent.
    EXPECT_EQ(store->getInt("BIG", -1), -1);
    EXPECT_EQ(store->getInt("REAL", -1), -1);
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// The store keeps what it read in memory; another tool writing the file while it is open must
// still be seen, and writing what the file already holds must leave the file alone.
TEST_F(SqliteStoreFile, OpenStoreSeesForeignWritesAndSkipsWritesOfTheSameValue) {
    auto store = open();
    store->setInt("LEVEL", 3);
    store->setString("__LEADERBOARDID", "id");
    store->setInt("gone", 1);
    ASSERT_EQ(store->getInt("LEVEL"), 3);
    // The change counter: 4 bytes at offset 24 that every commit raises.
    const auto counter = [&] { return readFile(file()).substr(24, 4); };
    const std::string before = counter();
    store->setInt("LEVEL", 3);
    store->setString("__LEADERBOARDID", "id");
    store->deleteKey("never there");
    EXPECT_EQ(counter(), before);

    execSql(file(), "UPDATE kv SET value = 9 WHERE key = 'LEVEL'; DELETE FROM kv WHERE key = 'gone';"
                    "INSERT INTO kv VALUES('TOOL', 'x')");
    EXPECT_EQ(store->getInt("LEVEL"), 9);
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_EQ(store->getString("TOOL"), "x");
    // The value the store saw before the tool wrote is not the one on file any more.
    store->setInt("LEVEL", 3);
    EXPECT_EQ(queryText(file(), "SELECT value FROM kv WHERE key = 'LEVEL'"), "3");

    // In WAL mode the counter is not kept; the store must read through SQLite.
    execSql(file(), "PRAGMA journal_mode = WAL");
    execSql(file(), "UPDATE kv SET value = 11 WHERE key = 'LEVEL'");
    EXPECT_EQ(store->getInt("LEVEL"), 11);
    store->setInt("LEVEL", 3);
    EXPECT_EQ(queryText(file(), "SELECT value FROM kv WHERE key = 'LEVEL'"), "3");
    execSql(file(), "UPDATE kv SET value = 12 WHERE key = 'LEVEL'");
    EXPECT_EQ(store->getInt("LEVEL"), 12);
    EXPECT_TRUE(log.lines().empty());
}

// A batch reaches the file in one commit when the outermost one ends; until then its writes are
// read back by the store itself but are not on the file, and another tool's write waits.
TEST_F(SqliteStoreFile, BatchIsOneCommitAtTheOutermostEnd) {
    auto store = open();
    store->setInt("LEVEL", 1);
    store->setInt("gone", 1);
    const auto onFile = [&] { return queryText(file(), "SELECT group_concat(key || '=' || value, ' ') FROM kv"); };
    {
        const StoreBatch outer(*store);
        store->setInt("LEVEL", 2);
        {
            const StoreBatch inner(*store);
            store->setString("__LEADERBOARDID", "id");
            store->deleteKey("gone");
        }
        EXPECT_EQ(store->getInt("LEVEL"), 2);
        EXPECT_EQ(store->getString("__LEADERBOARDID"), "id");
        EXPECT_FALSE(store->hasKey("gone"));
        EXPECT_EQ(onFile(), "LEVEL=1 gone=1");
        // Another writer is held off by the batch's lock (it gives up at once without a timeout).
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "UPDATE kv SET value = 7 WHERE key = 'LEVEL'", nullptr, nullptr, nullptr),
                  SQLITE_BUSY);
        sqlite3_close(other);
    }
    EXPECT_EQ(onFile(), "LEVEL=2 __LEADERBOARDID=id");
    execSql(file(), "UPDATE kv SET value = 7 WHERE key = 'LEVEL'");
    EXPECT_EQ(store->getInt("LEVEL"), 7);
    EXPECT_TRUE(log.lines().empty());
}

// Held writes, batches' included, stay in memory and read back until commitHeld() writes them
// all in one go; they hold no lock meanwhile, and the store sees another tool's writes again after.
TEST_F(SqliteStoreFile, HeldWritesReachTheFileTogetherAtCommitHeld) {
    auto store = open();
    store->setInt("LEVEL", 1);
    store->holdWrites();
    const auto onFile = [&] { return queryText(file(), "SELECT group_concat(key || '=' || value, ' ') FROM kv"); };
    store->setInt("LEVEL", 2);
    {
        const StoreBatch batch(*store);
        store->setString("__LEADERBOARDID", "id");
    }
    EXPECT_TRUE(store->writesHeld());
    EXPECT_EQ(store->getInt("LEVEL"), 2);
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "id");
    EXPECT_EQ(onFile(), "LEVEL=1");
    execSql(file(), "INSERT INTO kv VALUES('NUMOFLEVELPLAYED', 9)");  // no lock is held

    store->commitHeld();
    EXPECT_FALSE(store->writesHeld());
    EXPECT_EQ(onFile(), "LEVEL=2 NUMOFLEVELPLAYED=9 __LEADERBOARDID=id");
    execSql(file(), "UPDATE kv SET value = 7 WHERE key = 'LEVEL'");
    EXPECT_EQ(store->getInt("LEVEL"), 7);
    store->setInt("LEVEL", 8);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(queryText(file(), "SELECT value FROM kv WHERE key = 'LEVEL'"), "8");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreFile, WriteSurvivesKillRightAfterItReturns) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Log childLog;
        std::string error;
        auto store = SqliteStore::open(dir.path, childLog, error);
        if (!store) _exit(2);
        store->setInt("LEVEL_PLAYED", 41);
        store->setInt("LEVEL_PLAYED", 42);
        store->setString("__LEADERBOARDID", "after");
        char done = 1;
        if (write(ready[1], &done, 1) != 1) _exit(3);
        for (;;) pause();  // killed here, store still open, destructor never runs
    }
    close(ready[1]);
    char done = 0;
    ssize_t got = read(ready[0], &done, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child did not get to write";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = open();
    EXPECT_EQ(store->getInt("LEVEL_PLAYED", 1), 42);
    EXPECT_EQ(store->getString("__LEADERBOARDID"), "after");
    EXPECT_TRUE(asideFiles(dir.path).empty());
}

// Found by the store's fuzz target: a row whose key was damaged on the disk while its index entry
// was not. The quick check passes such a file; writes through the index then land on the damaged
// row and the new value never reads back. The full check at opening sets it aside.
TEST_F(SqliteStoreFile, AFileWhoseIndexDisagreesWithItsRowsIsNotUsed) {
    execSql(file(),
            "CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('LEVEL_PLAYED', 12), ('LANGUAGE', 'en');"
            "PRAGMA user_version = 1");
    // Pages of 4096 bytes: page 2 holds the table's rows, page 3 its index.
    std::string bytes = readFile(file());
    const std::size_t row = bytes.find("LEVEL_PLAYED", 4096);
    ASSERT_LT(row, 8192u);
    bytes.replace(row, 5, "NAMEL");
    writeFile(file(), bytes);

    auto store = open();
    ASSERT_NE(store, nullptr);
    store->setInt("LEVEL_PLAYED", 13);
    EXPECT_EQ(store->getInt("LEVEL_PLAYED"), 13);
    EXPECT_EQ(asideFiles(dir.path).size(), 1u);
    EXPECT_EQ(queryText(file(), "PRAGMA integrity_check"), "ok");
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& dataDir)> make;
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class SqliteStoreBadFile : public SqliteStoreFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SqliteStoreBadFile, IsSetAsideIntactAndTheStoreStartsEmpty) {
    GetParam().make(file(), dir.path);
    const std::string before = readFile(file());
    ASSERT_FALSE(before.empty());

    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->hasKey("LEVEL_PLAYED"));
    EXPECT_EQ(store->getInt("LEVEL_PLAYED", 1), 1);

    auto aside = asideFiles(dir.path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), before);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string warning = log.lines().front();
    EXPECT_NE(warning.find(file().string() + "'"), std::string::npos) << warning;
    EXPECT_NE(warning.find(aside[0].string()), std::string::npos) << warning;

    // The new file is a healthy store that keeps what it is given.
    store->setInt("LEVEL_PLAYED", 3);
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("LEVEL_PLAYED", 1), 3);
    EXPECT_EQ(asideFiles(dir.path).size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

// A real store file with enough rows to span several pages.
void makeRealStore(const fs::path&, const fs::path& dataDir) {
    Log log;
    std::string error;
    auto store = SqliteStore::open(dataDir, log, error);
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(40, 'x'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteStoreBadFile,
    ::testing::Values(
        BadFile{"GarbageBytes",
                [](const fs::path& f, const fs::path&) {
                    std::string bytes;
                    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
                    writeFile(f, bytes);
                }},
        BadFile{"TruncatedStore",
                [](const fs::path& f, const fs::path& d) {
                    makeRealStore(f, d);
                    std::string bytes = readFile(f);
                    ASSERT_GT(bytes.size(), 8192u);
                    writeFile(f, bytes.substr(0, bytes.size() / 2));
                }},
        BadFile{"OtherTablesUnversioned",
                [](const fs::path& f, const fs::path&) {
                    execSql(f, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
                }},
        BadFile{"OtherKvLayout",
                [](const fs::path& f, const fs::path&) {
                    execSql(f, "CREATE TABLE kv(k INTEGER, v TEXT); PRAGMA user_version = 1");
                }},
        BadFile{"NoTableAtVersionOne",
                [](const fs::path& f, const fs::path&) {
                    execSql(f, "CREATE TABLE other(x); PRAGMA user_version = 1");
                }},
        BadFile{"NewerVersion",
                [](const fs::path& f, const fs::path&) {
                    execSql(f,
                            "CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('LEVEL_PLAYED', 9);"
                            "PRAGMA user_version = 2");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreFile, BlankFilesAreSimplyUsed) {
    // An empty file, and a valid database whose only table has gone: both are new stores.
    for (const char* sql : {"", "CREATE TABLE t(x); DROP TABLE t"}) {
        SCOPED_TRACE(sql);
        fs::remove(file());
        writeFile(file(), "");
        if (*sql) execSql(file(), sql);
        auto store = open();
        ASSERT_NE(store, nullptr);
        store->setInt("LEVEL", 2);
        EXPECT_EQ(store->getInt("LEVEL", 1), 2);
        EXPECT_EQ(queryText(file(), "PRAGMA user_version"), "1");
    }
    EXPECT_TRUE(asideFiles(dir.path).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteStoreFile, FileInUseIsLeftAloneAndReported) {
    open()->setInt("LEVEL_PLAYED", 5);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string error;
    EXPECT_EQ(SqliteStore::open(dir.path, log, error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(asideFiles(dir.path).empty());
    EXPECT_EQ(open()->getInt("LEVEL_PLAYED", 1), 5);
}

TEST(SqliteStoreAside, NameCarriesUtcStampAndCounter) {
    TempDir dir;
    const fs::path file = dir.path / "progress.sqlite3";
    const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    const fs::path first = dir.path / "progress.sqlite3.corrupt-20231114-221320";
    EXPECT_EQ(SqliteStore::asideName(file, when), first);
    writeFile(first, "x");
    EXPECT_EQ(SqliteStore::asideName(file, when), fs::path(first.string() + "-2"));
    writeFile(first.string() + "-2", "x");
    EXPECT_EQ(SqliteStore::asideName(file, when), fs::path(first.string() + "-3"));
}

TEST(SqliteStoreOpen, UnusableDirectoryGivesOneClearLine) {
    TempDir dir;
    writeFile(dir.path / "file", "not a directory");
    // Root ignores permission bits, so the directory is made impossible instead of forbidden.
    for (const fs::path& bad : {dir.path / "file" / "sub", dir.path / "file", fs::path()}) {
        SCOPED_TRACE(bad.string());
        Log log;
        std::string error;
        EXPECT_EQ(SqliteStore::open(bad, log, error), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        if (!bad.empty()) {
            EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
        }
    }
    EXPECT_EQ(readFile(dir.path / "file"), "not a directory");
}

// --- The data directory -------------------------------------------------------------------

TEST(DataDir, Precedence) {
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* flag;
        Env env;
        const char* expected;
    } cases[] = {
        {"/flag", {{"RIMWHIRL_DATA_DIR", "/env"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/flag"},
        {"", {{"RIMWHIRL_DATA_DIR", "/env"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/env"},
        {"", {{"RIMWHIRL_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/rimwhirl"},
        {"", {{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}}, "/home/p/.local/share/rimwhirl"},
        {"", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/rimwhirl"},
        {"", {{"HOME", "/home/p"}}, "/home/p/.local/share/rimwhirl"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(resolveDataDir(c.flag, lookup), fs::path(c.expected)) << "flag '" << c.flag << "'";
    }
}

TEST(DataDir, DefaultsToTheProcessEnvironment) {
    setenv("RIMWHIRL_DATA_DIR", "/from/process/env", 1);
    EXPECT_EQ(resolveDataDir(""), fs::path("/from/process/env"));
    unsetenv("RIMWHIRL_DATA_DIR");
}

}  // namespace
