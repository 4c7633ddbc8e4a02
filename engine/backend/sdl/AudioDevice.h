#pragma once
// The default audio output, fed from the engine's mixer on the main thread: once a frame the
// window renders about as many sample frames as the frame lasted and queues them to the device,
// topped up so that two device buffers (about 21 ms at 48 kHz) stay queued beyond the next frame.
// That keeps the device from running dry between frames without letting the queue, and with it
// the delay between a slash and its beep, grow.
//
// Opening is slow next to everything else at start-up (the audio subsystem looks for a sound
// server, then its drivers; giving up on a machine without sound waits for SDL's device watcher
// to stop, up to 0.1 s), so startOpening() does it on a thread of its own while the window and
// its renderer open. Until the outcome is known the device counts as absent; the first feed() or
// settle() after it takes it over on the main thread and writes its log line there.
//
// No device, a device that will not open, or the dummy driver (SDL_AUDIODRIVER=dummy): one log
// line and silence, and the audio subsystem is shut again at once (on the opening thread). The
// mixer is still pulled at the same pace, so sounds start and end as they would with a device.
#include <atomic>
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

    /// Starts opening the default device at `sampleRate`, stereo float, on another thread. The
    /// video subsystem must be up already (SDL's subsystem counts are not locked: no other
    /// subsystem may be started or shut while the opening runs; close() waits for it).
    void startOpening(int sampleRate);
    /// Opens the device and waits for the outcome. False when sound is off for this run
    /// (already logged).
    bool open(int sampleRate, Log& log);
    /// Waits for an opening under way, if any, and logs its outcome.
    void settle(Log& log);
    void close();
    bool isOpen() const { return device_ != 0; }
    /// An opening was started and its outcome not yet taken over.
    bool opening() const { return opener_.joinable(); }
    /// The rate asked of the device (the mixer's, or what startOpening was given).
    int sampleRate() const { return sampleRate_; }

    /// Renders about `seconds` of the mixer (more when the queue ran low, less when it is long)
    /// and queues it. Takes over a finished opening first.
    void feed(Mixer& mixer, double seconds, Log& log);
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
    /// What the opening thread found; written before `done_` is set, read after.
    struct Outcome {
        std::uint32_t device = 0;
        bool subsystem = false;  // still up (only with a device)
        bool warning = false;    // the log line is a warning rather than information
        std::string line;
    };
    static Outcome openNow(int sampleRate);
    /// Joins the opening thread and takes over its device; logs when `log` is given.
    void takeOver(Log* log);

    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    bool paused_ = false;
    int sampleRate_ = 48000;
    std::vector<float> buffer_;

    std::thread opener_;
    std::atomic<bool> done_{false};
    Outcome outcome_;
};

}  // namespace engine
