#pragma once
// The headless host: no window and no sound; every frame lasts exactly 1/60 s and runs as fast as
// the CPU allows, so a run under a seed repeats exactly.
#include "engine/platform/Host.h"

namespace engine {

class SimulatedClock : public Host {
public:
    static constexpr double kFrame = 1.0 / 60;
    std::optional<double> beginFrame(World&) override { return kFrame; }
    void endFrame(World&) override {}
};

}  // namespace engine
