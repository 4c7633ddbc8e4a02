#pragma once
// On the root of the slash template: the template's animation calls DetroyMe when it has played.
#include "engine/core/Component.h"

class SlashDestroyer : public engine::Component {
public:
    /// Destroys this slash copy with its children (at the end of the frame).
    void DetroyMe();
};
