#include "scenery/UpdateColorEqualCamColor.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void UpdateColorEqualCamColor::onStart() {
    cam = world().mainCamera();
    image = gameObject().getComponent<engine::Image>();
}

void UpdateColorEqualCamColor::onEnable() { startRoutine(CoUpdate()); }

void UpdateColorEqualCamColor::onDisable() { stopAllRoutines(); }

engine::Routine UpdateColorEqualCamColor::CoUpdate() {
    for (;;) {
        // The first enable comes before the first-frame hook: with no camera yet that pass is
        // skipped, even when the scene has set the image.
        if (image && cam) image->color = cam->backgroundColor;
        co_await engine::waitFrame();
    }
}
