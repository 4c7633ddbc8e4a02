/*
 * Keeps the main clip's play state and position, and registers the source with its world's mixer
 * while enabled. Disable, destroy and the destructor all reach leaveMixer(), where clearing mixer_
 * makes repeated calls harmless.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

namespace engine {

AudioSource::~AudioSource() { leaveMixer(); }

void AudioSource::play() {
    playing_ = clip != nullptr && clip->frameCount() > 0;
    // Backwards, 100 frames start at 99; position 100 would end an unlooped clip at once.
    position_ = (playing_ && pitch < 0) ? clip->frameCount() - 1 : 0;
}

void AudioSource::stop() {
    playing_ = false;
    position_ = 0;
}

void AudioSource::playOneShot(AudioClipRef oneShot, float volumeScale) {
    if (!oneShot || oneShot->frameCount() == 0 || !mixer_ || !isActiveAndEnabled()) return;
    mixer_->startOneShot(*this, std::move(oneShot), std::max(volumeScale, 0.0f));
}

float AudioSource::time() const {
    return clip ? static_cast<float>(position_ / clip->sampleRate()) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (!clip) return;
    // The inner max keeps the upper bound from falling below 0 for an empty clip, as std::clamp
    // requires.
    position_ = std::clamp(static_cast<double>(seconds) * clip->sampleRate(), 0.0,
                           static_cast<double>(std::max(clip->frameCount() - 1, 0)));
}

void AudioSource::onEnable() {
    mixer_ = &world().audio();
    mixer_->addSource(*this);
}

void AudioSource::onDisable() {
    leaveMixer();
    stop();
}

void AudioSource::onDestroy() { leaveMixer(); }

void AudioSource::leaveMixer() {
    if (!mixer_) return;
    mixer_->removeSource(*this);
    mixer_ = nullptr;
}

}  // namespace engine
