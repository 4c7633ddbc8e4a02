/*
 * Holds a clip's samples as floats or 16-bit integers, and fills an on-demand clip when its
 * samples are first read. The sample accessors go through ready(), which calls synthesise() while
 * samplesPending() holds. The once flag lets one thread fill shorts_ while others wait; after
 * that, made alone tells readers that the samples are complete.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace engine {

namespace {
int validRate(int sampleRate) { return sampleRate > 0 ? sampleRate : 48000; }

// Clamping first keeps the scaled value within 16 bits: 1.5 is stored as 32767, and 0.5 gives
// 16383.5, which lround takes to 16384.
std::vector<std::int16_t> toShorts(const std::vector<float>& samples) {
    std::vector<std::int16_t> shorts(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        shorts[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return shorts;
}
}  // namespace

struct AudioClip::OnDemand {
    std::function<std::vector<float>()> make;
    std::once_flag once;
    std::atomic<bool> made{false};
};

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      frames_(static_cast<int>(samples.size())),
      floats_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      compact_(true),
      frames_(static_cast<int>(samples.size())),
      shorts_(std::move(samples)) {}

// The length is fixed before any sample exists, so asking for it never runs make; a negative count
// becomes 0.
AudioClip::AudioClip(std::string name, int sampleRate, int frames, std::function<std::vector<float>()> make)
    : name_(std::move(name)),
      sampleRate_(validRate(sampleRate)),
      compact_(true),
      frames_(std::max(frames, 0)),
      onDemand_(std::make_unique<OnDemand>()) {
    onDemand_->make = std::move(make);
}

// Defined here because destroying onDemand_ needs the complete OnDemand type, which the header
// only declares.
AudioClip::~AudioClip() = default;

void AudioClip::synthesise() const {
    // If make throws, the flag stays unset and the next read tries again.
    std::call_once(onDemand_->once, [this] {
        shorts_ = toShorts(onDemand_->make());
        // Mixing indexes shorts_ up to frameCount(), so the two sizes must agree.
        shorts_.resize(static_cast<std::size_t>(frames_), 0);
        onDemand_->make = nullptr;  // what it captured is not needed again
        // Must come last: a thread that sees true reads shorts_ without entering call_once.
        onDemand_->made.store(true, std::memory_order_release);
    });
}

bool AudioClip::samplesPending() const { return onDemand_ && !onDemand_->made.load(std::memory_order_acquire); }

std::vector<float> AudioClip::toFloats() const {
    ready();
    if (!compact_) return floats_;
    std::vector<float> out(shorts_.size());
    for (std::size_t i = 0; i < shorts_.size(); ++i) out[i] = shorts_[i] * kShortScale;
    return out;
}

AudioClipRef makeAudioClip(std::string name, int sampleRate, std::vector<float> samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, std::move(samples));
}

AudioClipRef makeCompactAudioClip(std::string name, int sampleRate, const std::vector<float>& samples) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, toShorts(samples));
}

AudioClipRef makeCompactAudioClipOnDemand(std::string name, int sampleRate, int frames,
                                          std::function<std::vector<float>()> make) {
    return std::make_shared<const AudioClip>(std::move(name), sampleRate, frames, std::move(make));
}

}  // namespace engine
