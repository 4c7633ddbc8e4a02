#pragma once
// The server's command line.
#include <string>
#include <vector>

namespace board {

struct ServerConfig {
    std::string host = "127.0.0.1";  // this machine only; 0.0.0.0 for every network of it
    int port = 8080;                 // 0: any free port (the one taken is printed)
    std::string database = "sqlite:board.sqlite3";
    std::string site;           // a folder of static files served at /, or none
    int threads = 32;           // request threads; a kept-alive connection holds one
    int reportsPerSecond = 10;  // per player; 0: no limit
    int signInsPerMinute = 5;   // per address; 0: no limit
    bool help = false;
};

extern const char* const serverUsage;

/// The settings of `args` (without the program name); throws std::invalid_argument with a one-line
/// reason for a bad one.
ServerConfig parseServerConfig(const std::vector<std::string>& args);

}  // namespace board
