#pragma once
// A button that goes back to the first scene (build index 0). At creation it attaches OnClicked to
// the button on its own object.
#include "engine/core/Component.h"

class ReloadScene : public engine::Component {
public:
    void OnClicked();

    void onCreate() override;
};
