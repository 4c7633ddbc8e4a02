#pragma once
// The game's sounds, synthesised at start-up: no sample files. Every clip is mono at 48000 Hz,
// the same on every run, and starts and ends in short fades so nothing clicks.
#include "engine/audio/AudioClip.h"

namespace app {

constexpr int kSoundRate = 48000;

/// A short bright blip, about 80 ms: a light square is slashed.
engine::AudioClipRef makeBeep();
/// A falling, slightly noisy tone, about 0.6 s: the attempt is lost.
engine::AudioClipRef makeFail();
/// A rising major arpeggio, about 0.6 s: the level is won.
engine::AudioClipRef makeSuccess();
/// The background music: a soft four-chord loop of exactly 12 s (80 beats a minute, four bars).
/// It is written round a circle, so notes that ring past the end carry on at the start and the
/// last sample flows into the first.
engine::AudioClipRef makeMusicLoop();

}  // namespace app
