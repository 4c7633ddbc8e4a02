#pragma once
// Mixes what the audio sources play into stereo sample buffers; the backend (or a test) pulls
// them with render(). Everything happens on the main thread: the window backend renders once per
// frame and queues the result to the device itself, so sources, mixer and renders never meet on
// two threads and nothing here is locked.
//
// Clips are mono; each source is resampled from its clip's rate to the mixer's rate with linear
// interpolation at its pitch. The sum passes a soft clipper so overlapping sounds bend towards
// ±1 instead of wrapping. Rendering allocates nothing: one-shots live in a fixed pool of voices,
// and when it is full the oldest one-shot makes room.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

class Mixer {
public:
    static constexpr int kOneShotVoices = 32;
    /// Below this magnitude the soft clipper passes samples through unchanged.
    static constexpr float kClipKnee = 0.7f;

    explicit Mixer(int sampleRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    /// Scales the whole mix (before the soft clipper).
    float masterVolume = 1;
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    /// Writes `frames` stereo frames (left, right, left, ...) and advances every registered
    /// source's play position and its one-shots. Muted output still advances them.
    void render(float* stereoInterleaved, int frames);
    /// Advances every play position and one-shot exactly as render() would, reading no sample
    /// (a clip synthesised on demand stays unmade): for a host whose sound is not playing yet.
    void advance(int frames);

    int sourceCount() const { return static_cast<int>(sources_.size()); }
    int activeOneShots() const;

    // Used by AudioSource.
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);  // also drops its one-shots
    void startOneShot(AudioSource& source, AudioClipRef clip, float volumeScale);

private:
    /// Adds every playing source and one-shot into out (none: positions only) and advances them;
    /// false when none was playing.
    bool mix(float* out, int frames);

    struct Voice {
        AudioSource* source = nullptr;  // null when the voice is free
        AudioClipRef clip;
        double position = 0;
        float volumeScale = 1;
        std::uint64_t serial = 0;  // start order, to find the oldest
    };

    int sampleRate_;
    bool muted_ = false;
    std::vector<AudioSource*> sources_;
    std::array<Voice, kOneShotVoices> voices_{};
    std::uint64_t nextSerial_ = 1;
};

/// The soft clipper: identity up to kClipKnee, then a smooth bend that never reaches ±1.
float softClip(float sample);

}  // namespace engine
