#include "services/SoundManager.h"

#include "engine/core/World.h"
#include "game/Util.h"

bool SoundManager::canPlay() { return Util::SoundIsOn(); }

void SoundManager::onCreate() { a = world().findObjectOfType<engine::AudioSource>(); }

// One-shots mix over whatever the source plays; nothing is cut off.
void SoundManager::PlaySoundBeep() {
    if (canPlay() && a) a->playOneShot(soundBeep, 1);
}

void SoundManager::PlaySoundFail() {
    if (canPlay() && a) a->playOneShot(soundFail, 1);
}

void SoundManager::PlaySoundSuccess() {
    if (canPlay() && a) a->playOneShot(soundSuccess, 1);
}
