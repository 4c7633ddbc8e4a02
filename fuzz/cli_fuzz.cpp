// The command line: the input's bytes split at NUL into arguments.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/Cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args;
    // With <=, an empty input still gives one empty argument, and "a" followed by NUL gives "a"
    // and "".
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\0', start), all.size());
        args.push_back(all.substr(start, end - start));
        // After the last argument end is all.size(), so this steps past it and ends the loop.
        start = end + 1;
    }
    const app::ParseResult parsed = app::ParseCommandLine(std::span<const std::string_view>(args));
    if (!parsed.ok()) return 0;
    const app::Options& o = parsed.options;
    if (o.screenWidth < 1 || o.screenHeight < 1) std::abort();
    if (o.level && *o.level < 1) std::abort();
    if (o.failures < 0) std::abort();
    // The negated >= also catches NaN, which a plain < 0 would miss.
    if (o.maxSeconds && !(*o.maxSeconds >= 0)) std::abort();
    return 0;
}
