/*
 * The index is read at the click: from scene 0 it loads scene 1.
 */
#include "ui/ButtonStart.h"

#include "engine/core/World.h"

void ButtonStart::OnClickedButtonStart() { world().loadScene(world().sceneBuildIndex() + 1); }
