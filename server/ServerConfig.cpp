/*
 * Turns the command line into settings, starting from the defaults in ServerConfig and overwriting
 * one field per option. Options are read left to right with their values, so a repeated option
 * keeps its last value.
 */
#include "server/ServerConfig.h"

#include <charconv>
#include <stdexcept>

namespace board {

// The defaults quoted here are plain text repeating those in ServerConfig; change both together.
const char* const serverUsage =
    "usage: rimwhirl-server [--port N] [--database URL] [--site DIR] [--host ADDR]\n"
    "  --port N                  port to listen on (default 8080; 0 takes a free one)\n"
    "  --database URL            sqlite:PATH (default sqlite:board.sqlite3) or postgresql://…\n"
    "  --site DIR                also serve the files of DIR (the browser build) at /\n"
    "  --host ADDR               address to listen on (default 127.0.0.1; 0.0.0.0 for the network)\n"
    "  --threads N               request threads (default 32)\n"
    "  --reports-per-second N    score reports a player may send a second (default 10; 0: no limit)\n"
    "  --sign-ins-per-minute N   sign-ins an address may make a minute (default 5; 0: no limit)\n";

namespace {

int wholeNumber(const std::string& option, const std::string& text, int smallest, int largest) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "80x" parses 80 but leaves
    // `end` before the x and is refused. A number too large for int ends up here too, while a
    // negative one parses and is left to the range check.
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(option + ": not a whole number: \"" + text + "\"");
    if (value < smallest || value > largest)
        throw std::invalid_argument(option + ": must be from " + std::to_string(smallest) + " to " +
                                    std::to_string(largest) + ": " + text);
    return value;
}

}  // namespace

ServerConfig parseServerConfig(const std::vector<std::string>& args) {
    ServerConfig config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            // Help takes no value, and parsing goes on: a bad option after it still throws.
            config.help = true;
            continue;
        }
        // Checked before the name is looked up, so a known option without its value and an unknown
        // last option share this message.
        if (i + 1 == args.size()) throw std::invalid_argument(option + ": unknown option or missing value");
        // Whatever follows is the value, even if it looks like an option: "--site --port" sets the
        // site to "--port".
        const std::string& value = args[++i];
        if (option == "--port")
            config.port = wholeNumber(option, value, 0, 65535);
        else if (option == "--database")
            config.database = value;
        else if (option == "--site")
            config.site = value;
        else if (option == "--host")
            config.host = value;
        else if (option == "--threads")
            config.threads = wholeNumber(option, value, 1, 1024);
        else if (option == "--reports-per-second")
            config.reportsPerSecond = wholeNumber(option, value, 0, 1000000);
        else if (option == "--sign-ins-per-minute")
            config.signInsPerMinute = wholeNumber(option, value, 0, 1000000);
        else
            throw std::invalid_argument(option + ": unknown option");
    }
    return config;
}

}  // namespace board
