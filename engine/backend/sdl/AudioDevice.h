#pragma once
// The default audio output, fed from the engine's mixer on the main thread: once a frame the
// window renders about as many sample frames as the frame lasted and queues them to the device,
// topped up so that two device buffers (about 21 ms at 48 kHz) stay queued beyond the next frame.
// That keeps the device from running dry between frames without letting the queue, and with it
// the delay between a slash and its beep, grow.
//
// No device, a device that will not open, or the dummy driver (SDL_AUDIODRIVER=dummy): one log
// line and silence. The mixer is still pulled at the same pace, so sounds start and end as they
// would with a device. The audio subsystem is then shut again at once, on a thread of its own:
// SDL's device watcher takes up to 0.1 s to stop, which the window spends opening meanwhile
// instead of at exit. (Only the shutting down runs there: opening reads SDL's hints, which the
// main thread changes while it makes the window and the renderer.)
#include <cstdint>
#include <string>
#include <thread>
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

    /// Opens the default device at `sampleRate`, stereo float. False when sound is off for this
    /// run. The outcome's log line is kept for report().
    bool open(int sampleRate);
    /// The same, writing the log line at once.
    bool open(int sampleRate, Log& log);
    /// Writes the last open()'s log line, once.
    void report(Log& log);
    /// Closes the device and waits until the audio subsystem is down.
    void close();
    bool isOpen() const { return device_ != 0; }
    /// The rate asked of the device by the last open().
    int sampleRate() const { return sampleRate_; }

    /// Renders about `seconds` of the mixer (more when the queue ran low, less when it is long)
    /// and queues it.
    void feed(Mixer& mixer, double seconds);
    /// Holds the device still (the window is minimised) or lets it play again from an empty
    /// queue. The mixer is not pulled meanwhile, so the music carries on where it stopped.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// A device went away (SDL's removed event, with its id): when it was this one, the default
    /// device is opened again at once (the default may have moved to another), else silence until
    /// deviceAdded finds one. A log line for each.
    void deviceRemoved(std::uint32_t id, Log& log);
    /// A device was plugged in: opens the default one when there is none open. (While the
    /// subsystem is up: a run that found no device at all shut it and stays silent.)
    void deviceAdded(Log& log);
    std::uint32_t id() const { return device_; }
    /// Sample frames waiting in the device queue.
    int queuedFrames() const;

    /// How many frames feed() renders: the frame's share plus what brings the queue back to
    /// kQueuedBuffers, never below zero nor above a tenth of a second.
    static int framesToRender(double seconds, int sampleRate, int queuedFrames);

private:
    /// Shuts the audio subsystem down on the closer thread (or here when there is none).
    void shutDownSoon();
    /// Opens the default output at sampleRate_ on the running subsystem; sets line_.
    bool openDevice();

    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    bool paused_ = false;
    int sampleRate_ = 48000;
    std::vector<float> buffer_;

    std::string line_;  // the outcome of the last open(), until reported
    bool warning_ = false;
    std::thread closer_;
};

}  // namespace engine
