// rimwhirl: see --help, app/Runner.h for the run and session/Session.h for the frame.
#include <cstdio>
#include <new>
#include <string>

#include "app/Certify.h"
#include "app/Cli.h"
#include "app/DumpLevel.h"
#include "app/Runner.h"

namespace {

int run(int argc, char** argv) {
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
    if (options.certifyFrom)
        return app::RunCertify(*options.certifyFrom, *options.certifyTo, options.jsonFile, stdout, stderr);
    return app::RunGame(options, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // A picture, a script or a store too large for the memory left (a limit on the address
    // space, a small machine) ends the run as a device that cannot be used, never as a signal.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("rimwhirl: out of memory\n", stderr);
        return app::kExitFiles;
    }
}
