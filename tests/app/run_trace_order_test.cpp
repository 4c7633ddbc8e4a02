// The trace never runs ahead of the progress file: when a level_started or leaderboard_reported
// line is written, another reader of the file already finds that level stored, so a run killed
// just after the line leaves the level on disk. A level's start writes its keys in one batch,
// which reaches the disk only as the batch ends; the lines of its events wait for that.
//
// The run is the game itself in this process, with the trace going to a stream whose writes
// look into the file through a connection of their own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Runner.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "game/GameManager.h"
#include "services/RunContext.h"
#include "tests/app/run_rimwhirl.h"

namespace fs = std::filesystem;

namespace {

/// Reads the progress file as another program would, each query seeing what has been committed.
class FileReader {
public:
    explicit FileReader(const fs::path& file) : file_(file) {}
    ~FileReader() { sqlite3_close(db_); }

    /// The largest integer stored under a key matching the LIKE pattern; -1 when none.
    int largest(const std::string& pattern) {
        if (!db_ && sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
        sqlite3_stmt* stmt = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(db_, "SELECT max(value) FROM kv WHERE key LIKE ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
                value = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return value;
    }

private:
    fs::path file_;
    sqlite3* db_ = nullptr;
};

/// The trace stream: each whole line is checked against the file as it is written.
struct TraceCheck {
    FileReader file;
    std::string partial;
    int levelsChecked = 0, reportsChecked = 0;
    std::vector<std::string> ahead;  // lines the file did not hold yet

    void line(const std::string& l) {
        const std::string event = runtest::traceField(l, "event");
        if (event == "level_started") {
            ++levelsChecked;
            if (file.largest("LEVEL_PLAYED") < std::stoi(runtest::traceField(l, "level"))) ahead.push_back(l);
        } else if (event == "leaderboard_reported") {
            ++reportsChecked;
            if (file.largest("__LOCAL_BEST/%") < std::stoi(runtest::traceField(l, "score"))) ahead.push_back(l);
        }
    }
    static ssize_t write(void* self, const char* data, size_t size) {
        auto& check = *static_cast<TraceCheck*>(self);
        check.partial.append(data, size);
        for (std::size_t end; (end = check.partial.find('\n')) != std::string::npos;) {
            check.line(check.partial.substr(0, end));
            check.partial.erase(0, end + 1);
        }
        return static_cast<ssize_t>(size);
    }
};

TEST(RunTraceOrder, LevelsAndScoresAreOnDiskWhenTheirLinesAreWritten) {
    char pattern[] = "/tmp/rimwhirl-trace-order-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;

    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.trace = true;
    options.noAds = true;
    options.seed = 2;
    options.maxSeconds = 120;
    options.dataDir = dir.string();
    TraceCheck check{FileReader(dir / engine::SqliteStore::kFileName), {}, 0, 0, {}};
    FILE* out = fopencookie(&check, "w", {nullptr, &TraceCheck::write, nullptr, nullptr});
    ASSERT_NE(out, nullptr);
    setvbuf(out, nullptr, _IONBF, 0);
    FILE* err = tmpfile();
    const int status = app::RunGame(options, out, err);
    fclose(out);
    fclose(err);

    EXPECT_EQ(status, 0);
    EXPECT_GT(check.levelsChecked, 5);
    EXPECT_GT(check.reportsChecked, 5);
    EXPECT_TRUE(check.ahead.empty()) << check.ahead.size() << " lines ahead of the file, the first: "
                                     << check.ahead.front();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
