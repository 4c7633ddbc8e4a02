#pragma once
// The three short effects: beep on a slash, failure, success. Each plays once on one source,
// mixed over whatever already plays, and only while the player's sound switch is on. The switch
// is read afresh on every call, so the menu's switch silences the very next effect.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "services/SceneHelper.h"

class SoundManager : public SceneHelper {
public:
    /// The first active audio source of the scene, found at creation: the scene builds the
    /// effects' own source before the music's so that this is the one found.
    engine::Ref<engine::AudioSource> a;
    // Set by the scene.
    std::shared_ptr<const engine::AudioClip> soundBeep, soundFail, soundSuccess;

    /// The sound switch (stored "SOUND_ON" is 1, or absent).
    bool canPlay();
    void PlaySoundBeep();
    void PlaySoundFail();
    void PlaySoundSuccess();

    void onCreate() override;
};
