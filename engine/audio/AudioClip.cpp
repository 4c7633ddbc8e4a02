#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
int validRate(int sampleRate) { return sampleRate > 0 ? sampleRate : 48000; }
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(validRate(sampleRate)), floats_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(validRate(sampleRate)), compact_(true), shorts_(std::move(samples)) {}

std::vector<float> AudioClip::toFloats() const {
    if (!compact_) return floats_;
    std::vector<float> out(shorts_.size());
    for (std::size_t i = 0; i < shorts_.size(); ++i) out[i] = shorts_[i] * kShortScale;
    return out;
}

AudioClipRef makeAudioClip(std::string name, int sampleRate, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

AudioClipRef makeCompactAudioClip(std::string name, int sampleRate, const std::vector<float>& samples) {
    std::vector<std::int16_t> shorts(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        shorts[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(shorts));
}

}  // namespace engine
