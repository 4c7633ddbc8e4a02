#pragma once
// The default audio output, fed from the engine's mixer on the main thread: once a frame the
// window renders about as many sample frames as the frame lasted and queues them to the device,
// topped up so that two device buffers (about 21 ms at 48 kHz) stay queued beyond the next frame.
// That keeps the device from running dry between frames without letting the queue, and with it
// the delay between a slash and its beep, grow.
//
// No device, a device that will not open, or the dummy driver (SDL_AUDIODRIVER=dummy): one log
// line and silence. The mixer is still pulled at the same pace, so sounds start and end as they
// would with a device.
#include <cstdint>
#include <vector>

namespace engine {

class Log;
class Mixer;

class AudioDevice {
public:
    static constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz
    static constexpr int kQueuedBuffers = 2;   // queued beyond the frame being played

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default device at the mixer's rate, stereo float. False when sound is off for
    /// this run (already logged).
    bool open(int sampleRate, Log& log);
    void close();
    bool isOpen() const { return device_ != 0; }

    /// Renders about `seconds` of the mixer (more when the queue ran low, less when it is long)
    /// and queues it.
    void feed(Mixer& mixer, double seconds);
    /// Holds the device still (the window is minimised) or lets it play again from an empty
    /// queue. The mixer is not pulled meanwhile, so the music carries on where it stopped.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// The device went away (unplugged): silence from now on, one log line.
    void lost(Log& log);
    /// Sample frames waiting in the device queue.
    int queuedFrames() const;

    /// How many frames feed() renders: the frame's share plus what brings the queue back to
    /// kQueuedBuffers, never below zero nor above a tenth of a second.
    static int framesToRender(double seconds, int sampleRate, int queuedFrames);

private:
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    bool paused_ = false;
    int sampleRate_ = 48000;
    std::vector<float> buffer_;
};

}  // namespace engine
