#pragma once
// Gives the text label on its own object its text at creation: always AndroidText.
#include <string>

#include "engine/core/Component.h"

class SetText : public engine::Component {
public:
    /// The text for Apple devices; nothing reads it.
    std::string iOSText = "Open Leaderboard";
    std::string AndroidText = "Open Leaderboard";

    void onCreate() override;
};
