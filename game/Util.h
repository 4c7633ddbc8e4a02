#pragma once
// The player's progress and settings in the key-value store: last level played, highest level
// unlocked, the sound switch, failures in a row and the rate-prompt counter. Every setter saves
// at once, so progress survives the app being killed at any moment. Reads never write.
//
// The store is the run's (RunContext): the platform's, or an in-memory one when none is given.
#include <string>

#include "engine/storage/KeyValueStore.h"

class Util {
public:
    Util() = delete;

    // Stored files depend on these exact key strings. Two differ from their field names.
    static inline const std::string COUNTGAMEOVER = "COUNTGAMEOVER";
    static inline const std::string LAST_LEVEL_PLAYED = "LEVEL_PLAYED";
    static inline const std::string LEVEL_UNLOCKED = "LEVEL";
    static inline const std::string SOUND_ON = "SOUND_ON";
    static inline const std::string NUMOFLEVELPLAYED = "NUMOFLEVELPLAYED";

    /// The store in use. Other parts keep their own keys here ("GAMEOVER_COUNT", "__LEADERBOARDID").
    static engine::KeyValueStore& Store();

    /// Failed attempts since the last win, level change or scene load; 0 when absent.
    static void SetCountGameOver(int count);
    static int GetCountGameOver();
    /// Highest level started so far; 1 when absent.
    static void SetMaxLevelUnlock(int num);
    static int GetMaxLevelUnlock();
    /// Level most recently started; 1 when absent.
    static void SetLastLevelPlayed(int num);
    static int GetLastLevelPlayed();
    static void SetSoundOn();
    static void SetSoundOff();
    /// True exactly when the stored value (1 when absent) is 1.
    static bool SoundIsOn();
    /// Rate-prompt counter; -1 means never ask again. The rate prompt reads the key directly.
    static void SetNumberOfLevelPLayed(int num);
    /// A higher level has been reached before: the next level button is shown.
    static bool ActivateButtonNext();
    /// Past level 1: the previous level button is shown.
    static bool ActivateButtonLast();

private:
    static void SetAndSave(const std::string& key, int value);
};
