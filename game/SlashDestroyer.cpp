/*
 * Deactivates its own object, which PlayerManager::FreeSlash then counts as free.
 */
#include "game/SlashDestroyer.h"

#include "engine/core/GameObject.h"

void SlashDestroyer::DetroyMe() { gameObject().setActive(false); }
