/*
 * Builds tweens on a source's own pitch or volume field, giving the world's tween manager the
 * source as key, its life() and the field's address.
 */
#include "engine/audio/AudioTweens.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {

TweenHandle pitchTo(AudioSource& source, float pitch, float duration) {
    AudioSource* s = &source;
    return source.world().tweens().toFloat(s, s->life(), &s->pitch, pitch, duration);
}

TweenHandle volumeTo(AudioSource& source, float volume, float duration) {
    AudioSource* s = &source;
    return source.world().tweens().toFloat(s, s->life(), &s->volume, volume, duration);
}

}  // namespace engine
