#pragma once
// On the root of the slash template: the template's animation calls DetroyMe when it has played.
#include "engine/core/Component.h"

class SlashDestroyer : public engine::Component {
public:
    /// Puts this slash copy away (deactivates it with its children) for the runner's next slash.
    void DetroyMe();
};
