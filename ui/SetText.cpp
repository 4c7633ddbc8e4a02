/*
 * The label is written once, so changing AndroidText after creation does not reach it.
 */
#include "ui/SetText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

void SetText::onCreate() {
    if (engine::Text* text = gameObject().getComponent<engine::Text>()) text->text = AndroidText;
}
