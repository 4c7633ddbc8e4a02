#include "app/Autoplay.h"

// Stand-in until the built-in player lands: it never touches the screen.
Autoplay::Autoplay(engine::World& world) : world_(world) {}

void Autoplay::beforeFrame(double realTime) {
    (void)realTime;
    (void)world_;
}
