#pragma once
// The game's sounds, synthesised by code: no sample files. Every clip is mono, 16-bit (compact
// clips: the music takes 1.1 MB rather than 2.3) at 48000 Hz, the mixer's rate; the same on every
// run, and starts and ends in short fades so nothing clicks. Each clip is made once and shared
// afterwards; its length is known at once and its samples are synthesised the first time they are
// read, from any thread (all four take some 40 ms; a run that mixes no sound, as a headless one,
// never makes them; a scene built again does not pay for them again).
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

/// Synthesises the samples of every clip not made yet: start-up calls it on another thread while the
/// window opens.
void prepareSounds();

}  // namespace app
