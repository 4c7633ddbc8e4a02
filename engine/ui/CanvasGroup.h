#pragma once
// Settings that pass down a UI subtree (see Canvas.h for the trees themselves).
#include "engine/core/Component.h"

namespace engine {

/// Settings for the subtree of its object. Alphas multiply down the tree; interactable and
/// blocksRaycasts must hold in every group above an element. A disabled group counts for nothing.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    /// False lets presses pass through the subtree as if it were not there.
    bool blocksRaycasts = true;
};

}  // namespace engine
