#pragma once
// A sound asset: mono float samples (nominally -1..1) at a sample rate of their own. Clips are
// shared and immutable once made; sources and the mixer hold them through AudioClipRef.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    int frameCount() const { return static_cast<int>(samples_.size()); }
    /// Seconds at the clip's own rate.
    float duration() const { return static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_); }

private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Wraps freshly made samples into a shared clip.
AudioClipRef makeAudioClip(std::string name, int sampleRate, std::vector<float> samples);

}  // namespace engine
