#pragma once
// A button that opens the leaderboard view. At creation it attaches OnClicked to the button on its
// own object.
#include "engine/core/Component.h"

class OpenLeaderboard : public engine::Component {
public:
    void OnClicked();

    void onCreate() override;
};
