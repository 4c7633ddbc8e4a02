#pragma once
// Drifts the main camera's background from one palette colour to the next, for ever: each tween
// lasts a whole number of seconds from 3 to 9 and its completion starts the next one.
#include "services/SceneHelper.h"

class AnimCameraColor : public SceneHelper {
public:
    void onStart() override;
    void onDestroy() override;

private:
    /// One step of the chain: a palette colour, then a duration; tweens the background towards it.
    void AnimColor();
};
