#pragma once
// The board server run to its end, and a throw-away PostgreSQL cluster (Debian's pg_virtualenv)
// for the tests that run against PostgreSQL.
#include <string>
#include <vector>

namespace servertest {

/// The exit status of running the server with `args` to its end (for its refusals of bad arguments).
int runServerToEnd(const std::vector<std::string>& args);

/// The address of one PostgreSQL cluster shared by the whole test program, started at the first
/// call and dropped at exit; empty when it cannot start, with the reason in `why`.
std::string postgresUrl(std::string& why);

}  // namespace servertest
