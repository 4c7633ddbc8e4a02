#include "engine/audio/AudioTweens.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {

TweenHandle pitchTo(AudioSource& source, float pitch, float duration) {
    AudioSource* s = &source;
    return source.world().tweens().toFloat(
        s, s->life(), [s] { return s->pitch; }, [s](float v) { s->pitch = v; }, pitch, duration);
}

TweenHandle volumeTo(AudioSource& source, float volume, float duration) {
    AudioSource* s = &source;
    return source.world().tweens().toFloat(
        s, s->life(), [s] { return s->volume; }, [s](float v) { s->volume = v; }, volume, duration);
}

}  // namespace engine
