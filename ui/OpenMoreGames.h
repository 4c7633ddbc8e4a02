#pragma once
// Opens the maker's more-games page, a fixed address (services/Links.h). The scene wires OnClicked
// to a button.
#include "engine/core/Component.h"

class OpenMoreGames : public engine::Component {
public:
    void OnClicked();
};
