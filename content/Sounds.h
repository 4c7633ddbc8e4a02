#pragma once
// The game's sounds, synthesised by code: no sample files. Every clip is mono, 16-bit (compact
// clips: the music takes 1.1 MB rather than 2.3) at 48000 Hz, the mixer's rate; the same on every run, and starts and ends in short fades so nothing clicks. Each is synthesised
// once, on first use from any thread, and the same immutable clip is shared afterwards (the music
// takes a few milliseconds; a scene built again does not pay for it again).
#include "engine/audio/AudioClip.h"

namespace engine {
class World;
}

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

/// Synthesises every clip not made yet: start-up calls it on another thread while the window opens.
void prepareSounds();

enum class Sound { Beep, Fail, Success, Music };
/// makeBeep, makeFail, makeSuccess or makeMusicLoop.
engine::AudioClipRef makeSound(Sound sound);

/// For a host that shows its first frame before it makes the sounds (a page: it has no other
/// thread for them, and plays no sound before the first touch anyway): the sound once made, else
/// a silent clip of the same length, made at once.
engine::AudioClipRef soundOrSilence(Sound sound);
/// Makes the sounds, and puts them in place of their silent stand-ins in the world: its sources
/// (each playing on from the place it had reached) and its SoundManager.
void swapInSounds(engine::World& world);

}  // namespace app
