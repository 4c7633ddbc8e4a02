/*
 * The wording is set once; each frame then matches the label's visibility to the store's state.
 */
#include "ui/UnsavedNotice.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/Util.h"

void UnsavedNotice::onCreate() {
    if (engine::Text* text = gameObject().getComponent<engine::Text>()) text->text = kText;
    // Settles visibility at creation instead of leaving it to the first frame.
    onFrame();
}

void UnsavedNotice::onFrame() {
    if (engine::Text* text = gameObject().getComponent<engine::Text>())
        text->setEnabled(Util::Store().unsavedProgress());
}
