#pragma once
// --trace: every game event as one JSON object on its own line, flushed at once (or as soon as
// the progress it tells of is on disk) so that a reader at the other end of a pipe sees it as it
// happens:
//
//     {"t":2.4,"event":"play_started"}
//     {"t":5.01666667,"event":"square_slashed","level":1,"light_left":0}
//
// t is real seconds since the start of the run (the simulated clock in headless runs); the
// event's own fields follow in the order the game gave them.
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Trace.h"

namespace app {

/// One trace line, newline included.
std::string FormatTraceLine(double t, std::string_view event, std::initializer_list<engine::TraceField> fields);

/// While `holding` says so (a batch of progress writes is open), lines are kept back, each with
/// the t of its event, and written with the next event that comes outside such a time or by
/// release(): an event of a batch never reaches the reader before the batch is on disk.
class TraceOutput final : public engine::TraceSink {
public:
    /// clock gives t for each event; out must stay open while events arrive.
    TraceOutput(std::FILE* out, std::function<double()> clock, std::function<bool()> holding = {});
    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override;
    /// The errno of the first line that could not be written (EPIPE: the reader has gone), or 0.
    /// Nothing more is written after it.
    int writeError() const { return writeError_; }
    /// Writes the lines kept back, unless still holding.
    void release();

private:
    std::FILE* out_;
    std::function<double()> clock_;
    int writeError_ = 0;
    std::function<bool()> holding_;
    std::string held_;
};

}  // namespace app
