#pragma once
// A button that reports a fixed score to the leaderboard. At creation it attaches OnClicked to the
// button on its own object.
#include "engine/core/Component.h"

class PostScore : public engine::Component {
public:
    int score = 10;

    void OnClicked();

    void onCreate() override;
};
