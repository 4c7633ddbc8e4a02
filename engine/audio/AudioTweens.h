#pragma once
// Tween builders for audio sources. The tween's target key is the source itself, so
// killTarget(&source) stops it; it is dropped when the source's object is destroyed.
#include "engine/tween/Tween.h"

namespace engine {

class AudioSource;

/// Tweens the source's pitch to `pitch` over `duration` seconds; it may cross 0 into negative
/// pitches (the clip then plays backwards).
TweenHandle pitchTo(AudioSource& source, float pitch, float duration);
/// Tweens the source's volume to `volume` over `duration` seconds.
TweenHandle volumeTo(AudioSource& source, float volume, float duration);

}  // namespace engine
