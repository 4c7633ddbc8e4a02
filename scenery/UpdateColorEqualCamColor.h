#pragma once
// Keeps a UI image painted in the camera's background colour, at most one frame behind it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

class UpdateColorEqualCamColor : public engine::Component {
public:
    /// Overwritten by the first-frame hook with the Image on this object.
    engine::Ref<engine::Image> image;
    /// Overwritten by the first-frame hook with the main camera.
    engine::Ref<engine::Camera> cam;

    void onStart() override;
    void onEnable() override;
    void onDisable() override;

private:
    /// Copies the colour, then waits a frame; for ever. The first pass runs inside the enable hook.
    engine::Routine CoUpdate();
};
