#include "server/Migrations.h"

namespace board {

const std::vector<Migration>& migrations() {
    // `reached` orders bests reached at the same score: a number from a counter that only grows
    // (a one-row table in SQLite, whose writers take turns anyway; a sequence in PostgreSQL, which
    // never makes its writers wait on one row).
    static const std::vector<Migration> steps{
        {1,
         R"(CREATE TABLE players (
              id INTEGER PRIMARY KEY,
              token_hash TEXT NOT NULL UNIQUE,
              name TEXT NOT NULL);
            CREATE TABLE scores (
              board TEXT NOT NULL,
              player INTEGER NOT NULL REFERENCES players (id),
              best INTEGER NOT NULL,
              reached INTEGER NOT NULL,
              PRIMARY KEY (board, player));
            CREATE INDEX scores_by_rank ON scores (board, best DESC, reached);
            CREATE TABLE reached_counter (value INTEGER NOT NULL);
            INSERT INTO reached_counter VALUES (0);)",
         R"(CREATE TABLE players (
              id BIGSERIAL PRIMARY KEY,
              token_hash TEXT NOT NULL UNIQUE,
              name TEXT NOT NULL);
            CREATE TABLE scores (
              board TEXT NOT NULL,
              player BIGINT NOT NULL REFERENCES players (id),
              best INTEGER NOT NULL,
              reached BIGINT NOT NULL,
              PRIMARY KEY (board, player));
            CREATE INDEX scores_by_rank ON scores (board, best DESC, reached);
            CREATE SEQUENCE reached_counter;)"},
    };
    return steps;
}

}  // namespace board
