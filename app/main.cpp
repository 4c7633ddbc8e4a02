// rimwhirl: see --help, and app/Runner.h for the frame loop.
#include <cstdio>
#include <string>

#include "app/Cli.h"
#include "app/DumpLevel.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "rimwhirl: %s\n", parsed.error.c_str());
        return app::kExitUsage;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return app::kExitOk;
    }
    if (options.version) {
        std::printf("rimwhirl %s\n", RIMWHIRL_VERSION);
        return app::kExitOk;
    }
    if (options.dumpLevel) {
        std::string error;
        const auto json = app::DumpLevel(*options.dumpLevel, options.failures, options.seed, error);
        if (!json) {
            std::fprintf(stderr, "rimwhirl: --dump-level: %s\n", error.c_str());
            return app::kExitFiles;
        }
        std::fputs(json->c_str(), stdout);
        return app::kExitOk;
    }
    return app::RunGame(options, stdout, stderr);
}
