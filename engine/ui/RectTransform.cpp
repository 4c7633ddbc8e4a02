/*
 * Boxes the frame that resolveUiFrame works out, or gives an all-zero rectangle when it finds
 * none.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/UiSystem.h"

namespace engine {

ScreenRect RectTransform::screenRect(int screenWidth, int screenHeight) const {
    UiFrame frame;
    if (!resolveUiFrame(gameObject(), screenWidth, screenHeight, frame)) return {};
    return frame.screenRect();
}

}  // namespace engine
