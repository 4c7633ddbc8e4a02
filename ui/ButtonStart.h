#pragma once
// Starts the scene after this one: the scene whose build index is the active scene's + 1. The
// scene wires OnClickedButtonStart to a button.
#include "engine/core/Component.h"

class ButtonStart : public engine::Component {
public:
    void OnClickedButtonStart();
};
