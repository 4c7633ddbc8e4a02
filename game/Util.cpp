/*
 * Keeps progress and settings as integers in the current run's store: setters go through
 * SetAndSave, getters supply the default for an absent key.
 */
#include "game/Util.h"

#include "services/RunContext.h"

// Looked up on each call, so no earlier run's store is held here.
engine::KeyValueStore& Util::Store() { return RunContext::Current().storeInUse(); }

void Util::SetAndSave(const std::string& key, int value) {
    engine::KeyValueStore& store = Store();
    store.setInt(key, value);
    store.save();
}

void Util::SetCountGameOver(int count) { SetAndSave(COUNTGAMEOVER, count); }
int Util::GetCountGameOver() { return Store().getInt(COUNTGAMEOVER, 0); }

void Util::SetMaxLevelUnlock(int num) { SetAndSave(LEVEL_UNLOCKED, num); }
int Util::GetMaxLevelUnlock() { return Store().getInt(LEVEL_UNLOCKED, 1); }

void Util::SetLastLevelPlayed(int num) { SetAndSave(LAST_LEVEL_PLAYED, num); }
int Util::GetLastLevelPlayed() { return Store().getInt(LAST_LEVEL_PLAYED, 1); }

void Util::SetSoundOn() { SetAndSave(SOUND_ON, 1); }
void Util::SetSoundOff() { SetAndSave(SOUND_ON, 0); }
bool Util::SoundIsOn() { return Store().getInt(SOUND_ON, 1) == 1; }

void Util::SetNumberOfLevelPLayed(int num) { SetAndSave(NUMOFLEVELPLAYED, num); }

// With both keys absent each side reads 1, and 1 < 1 is false; last played 3 with 5 unlocked gives
// true.
bool Util::ActivateButtonNext() { return GetLastLevelPlayed() < GetMaxLevelUnlock(); }
bool Util::ActivateButtonLast() { return GetLastLevelPlayed() > 1; }
