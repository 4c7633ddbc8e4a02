#pragma once
// A sound asset: mono samples (nominally -1..1) at a sample rate of their own, kept either as
// floats or, at half the memory, as 16-bit integers (steps of 1/32767: what the device gets
// anyway). Clips are shared and immutable once made; sources and the mixer hold them through
// AudioClipRef. A clip may be synthesised on demand: its length is known at once, its samples
// are made the first time anything reads them (a run that mixes no sound never makes them).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);
    AudioClip(std::string name, int sampleRate, std::vector<std::int16_t> samples);
    /// A compact clip of `frames` samples that `make` synthesises (floats, clamped to -1..1 and
    /// rounded to 16 bits) the first time they are read: once, whichever thread asks first, the
    /// others waiting for it. Samples of another count are cut or padded with silence to `frames`.
    AudioClip(std::string name, int sampleRate, int frames, std::function<std::vector<float>()> make);
    ~AudioClip();

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int frameCount() const { return frames_; }
    /// Seconds at the clip's own rate.
    float duration() const { return static_cast<float>(frameCount()) / static_cast<float>(sampleRate_); }
    /// Kept as 16-bit integers.
    bool compact() const { return compact_; }

    /// Sample i (0 <= i < frameCount()) as a float.
    float sample(int i) const {
        ready();
        return compact_ ? shorts_[static_cast<std::size_t>(i)] * kShortScale : floats_[static_cast<std::size_t>(i)];
    }
    /// Every sample as floats (a copy).
    std::vector<float> toFloats() const;

    /// The stored samples: floats() of a float clip, shorts() of a compact one (the other is empty).
    const std::vector<float>& floats() const {
        ready();
        return floats_;
    }
    const std::vector<std::int16_t>& shorts() const {
        ready();
        return shorts_;
    }
    /// Synthesised on demand, and not synthesised yet.
    bool samplesPending() const;

    static constexpr float kShortScale = 1.0f / 32767.0f;

private:
    /// Makes the samples of a clip synthesised on demand, when they are not made yet.
    void ready() const {
        if (samplesPending()) synthesise();
    }
    void synthesise() const;

    std::string name_;
    int sampleRate_;
    bool compact_ = false;
    int frames_ = 0;
    // Filled once by synthesise() for a clip made on demand, before anything reads them.
    mutable std::vector<float> floats_;
    mutable std::vector<std::int16_t> shorts_;
    struct OnDemand;
    std::unique_ptr<OnDemand> onDemand_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Wraps freshly made samples into a shared clip.
AudioClipRef makeAudioClip(std::string name, int sampleRate, std::vector<float> samples);
/// The same as a compact clip: each sample clamped to -1..1 and rounded to 16 bits.
AudioClipRef makeCompactAudioClip(std::string name, int sampleRate, const std::vector<float>& samples);
/// A compact clip of `frames` samples synthesised by `make` when they are first read.
AudioClipRef makeCompactAudioClipOnDemand(std::string name, int sampleRate, int frames,
                                          std::function<std::vector<float>()> make);

}  // namespace engine
