// The progress file's cost per end of an attempt (one batch of three writes and the reads the game
// makes around it) with no other rows and with 200,000 rows another tool wrote: the game's own
// commits must not cost more for a table that grew.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

void BM_StoreAttemptEnd(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "rimwhirl-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    engine::Log log;
    std::string error;
    engine::SqliteStore::open(dir, log, error).reset();
    sqlite3* db = nullptr;
    sqlite3_open((dir / engine::SqliteStore::kFileName).c_str(), &db);
    const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(state.range(0)) + ") INSERT INTO kv SELECT 'tool' || i, i FROM n";
    sqlite3_exec(db, state.range(0) > 0 ? fill.c_str() : "", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    auto store = engine::SqliteStore::open(dir, log, error);
    int attempts = 0;
    for (auto _ : state) {
        const engine::StoreBatch batch(*store);
        store->setInt("COUNTGAMEOVER", store->getInt("COUNTGAMEOVER") + 1);
        store->setInt("GAMEOVER_COUNT", ++attempts);
        store->setInt("LEVEL_PLAYED", store->getInt("LEVEL", 1));
        benchmark::DoNotOptimize(store->getInt("SOUND_ON", 1));
    }
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreAttemptEnd)->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
