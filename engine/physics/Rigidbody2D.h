#pragma once
// Marks its object as a body: a contact needs an enabled body on at least one side. Bodies are
// kinematic here; nothing moves them but their transforms.
#include "engine/core/Component.h"

namespace engine {

class Rigidbody2D final : public Component {};

}  // namespace engine
