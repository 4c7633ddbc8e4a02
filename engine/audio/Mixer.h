#pragma once
// Mixes what the audio sources play into sample buffers; the backend (or a test) pulls them.
namespace engine {

class Mixer {
public:
    explicit Mixer(int sampleRate = 48000) : sampleRate_(sampleRate) {}
    int sampleRate() const { return sampleRate_; }

private:
    int sampleRate_;
};

}  // namespace engine
