#include "scenery/SavePosition.h"

#include "engine/core/Transform.h"

void SavePosition::UpdatePos() {
    // Zero as the engine's vector equality has it: a squared distance below 1e-10.
    const float squared = pos.x * pos.x + pos.y * pos.y + pos.z * pos.z;
    if (squared < 1e-10f)
        pos = transform().localPosition();
    else
        transform().setLocalPosition(pos);
}

void SavePosition::onCreate() { UpdatePos(); }
void SavePosition::onEnable() { UpdatePos(); }
void SavePosition::onStart() { UpdatePos(); }
