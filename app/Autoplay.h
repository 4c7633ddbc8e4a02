#pragma once
// The built-in player (--autoplay). It reads the scene and plays through the same input state a
// finger uses; the game never calls it and never needs it.
namespace engine {
class World;
}

class Autoplay {
public:
    explicit Autoplay(engine::World& world);
    /// Called before every frame with the real time that frame ends at (seconds since start);
    /// writes touches into world.input().
    void beforeFrame(double realTime);

private:
    engine::World& world_;
};
