#pragma once
// Opens the publisher's web site. The scene wires OpenURL to a button.
#include "engine/core/Component.h"

class LoadSite : public engine::Component {
public:
    void OpenURL();
};
