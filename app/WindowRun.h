#pragma once
// The backends of a run other than the plain headless one: the window (engine/backend/sdl), the
// headless picture (--headless --screenshot FILE.png --at T), and either of them or the plain one
// with --describe FILE.json --at T.
//
// --screenshot writes the frame at simulated time T: after the first frame whose end is at or
// past T, the frame is drawn (off-screen headless, or read back from the window) and written as
// a PNG, and the run ends there. A run that stops earlier (--frames, --max-seconds) fails with
// status 2, a file that cannot be written with status 1. --describe writes what is on screen
// after the same frame (content/ScreenDescription.h), alone or beside the picture, on the same terms.
#include <cstdio>
#include <memory>
#include <string>

#include "app/Runner.h"

namespace app {

/// The backend the options ask for, or null with one line in `error` and the exit status to
/// use in `status` (no window built in, no display).
std::unique_ptr<Backend> MakeBackend(const Options& options, std::FILE* err, std::string& error, int& status);

}  // namespace app
