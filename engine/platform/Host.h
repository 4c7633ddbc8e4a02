#pragma once
// What runs a session's frames: the window, the browser page, the simulated clock, the
// off-screen picture. Each frame, in this order: beginFrame puts the devices' input into
// world.input() and says how long the frame lasts; the world runs it; endFrame draws and
// presents it.
#include <optional>

namespace engine {

class World;

class Host {
public:
    virtual ~Host() = default;
    /// The frame's real duration in seconds, or nothing when there is no next frame (the player
    /// closed the window, the picture asked for is written).
    virtual std::optional<double> beginFrame(World& world) = 0;
    virtual void endFrame(World& world) = 0;
};

}  // namespace engine
