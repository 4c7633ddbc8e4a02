#pragma once
// Trigger contacts. Colliders join when created and leave when destroyed; each physics step
// finds the pairs that begin touching and calls the trigger-contact hook of both sides.
#include <vector>

namespace engine {

class World;
class Collider2D;

class Physics {
public:
    explicit Physics(World& world) : world_(world) {}
    void add(Collider2D& collider);
    void remove(Collider2D& collider);
    /// One step: find begun contacts, then deliver them in a fixed order.
    void step();
    void clear();

private:
    World& world_;
    std::vector<Collider2D*> colliders_;
};

}  // namespace engine
