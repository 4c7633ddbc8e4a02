#include "game/SlashDestroyer.h"

#include "engine/core/World.h"

void SlashDestroyer::DetroyMe() { world().destroy(gameObject()); }
