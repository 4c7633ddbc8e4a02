#pragma once
// Where the player's progress lives. First match wins:
//   1. the --data-dir value, when given and not empty;
//   2. $RIMWHIRL_DATA_DIR;
//   3. $XDG_DATA_HOME/rimwhirl (only an absolute XDG_DATA_HOME counts, as the XDG rules say);
//   4. $HOME/.local/share/rimwhirl.
// An empty environment variable counts as unset. With none of them set the result is empty,
// which SqliteStore::open reports as an error.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

/// Looks up an environment variable; nullptr when it is unset. Tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

/// getEnv defaults to the process environment.
std::filesystem::path resolveDataDir(const std::string& fromCommandLine, const EnvLookup& getEnv = {});

}  // namespace engine
