#pragma once
// A sound asset: mono samples (nominally -1..1) at a sample rate of their own, kept either as
// floats or, at half the memory, as 16-bit integers (steps of 1/32767: what the device gets
// anyway). Clips are shared and immutable once made; sources and the mixer hold them through
// AudioClipRef.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int frameCount() const { return static_cast<int>(compact_ ? shorts_.size() : floats_.size()); }
    /// Seconds at the clip's own rate.
    float duration() const { return static_cast<float>(frameCount()) / static_cast<float>(sampleRate_); }
    /// Kept as 16-bit integers.
    bool compact() const { return compact_; }

    /// Sample i (0 <= i < frameCount()) as a float.
    float sample(int i) const {
        return compact_ ? shorts_[static_cast<std::size_t>(i)] * kShortScale : floats_[static_cast<std::size_t>(i)];
    }
    /// Every sample as floats (a copy).
    std::vector<float> toFloats() const;

    /// The stored samples: floats() of a float clip, shorts() of a compact one (the other is empty).
    const std::vector<float>& floats() const { return floats_; }
    const std::vector<std::int16_t>& shorts() const { return shorts_; }

    static constexpr float kShortScale = 1.0f / 32767.0f;

private:
    std::string name_;
    int sampleRate_;
    bool compact_ = false;
    std::vector<float> floats_;
    std::vector<std::int16_t> shorts_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Wraps freshly made samples into a shared clip.
AudioClipRef makeAudioClip(std::string name, int sampleRate, std::vector<float> samples);
/// The same as a compact clip: each sample clamped to -1..1 and rounded to 16 bits.
AudioClipRef makeCompactAudioClip(std::string name, int sampleRate, const std::vector<float>& samples);

}  // namespace engine
