/*
 * Renders mixer output into a buffer and pushes it to an SDL audio queue. open() starts the audio
 * subsystem and then the device; later device events reopen only the device, and only while
 * subsystem_ is true. Each attempt leaves its outcome in line_ and warning_, which report() turns
 * into one log entry. A device_ of 0 means no device throughout.
 */
#include "engine/backend/sdl/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(int sampleRate) {
    // Joins a closer thread left from an earlier open(); assigning a new std::thread over one
    // still joinable would end the program.
    close();
    sampleRate_ = sampleRate;
    warning_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        warning_ = true;
        line_ = std::string("audio: no sound (") + SDL_GetError() + ")";
        return false;
    }
    subsystem_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string driverName = driver ? driver : "?";
    if (driverName == "dummy") {
        line_ = "audio: no sound (the dummy audio driver)";
        shutDownSoon();
        return false;
    }
    if (!openDevice()) {
        shutDownSoon();
        return false;
    }
    return true;
}

bool AudioDevice::openDevice() {
    warning_ = false;
    SDL_AudioSpec want{};
    want.freq = sampleRate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware wants something else, and the queue
    // always holds what the mixer writes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        warning_ = true;
        line_ = std::string("audio: no sound (") + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    line_ = std::string("audio: ") + (driver ? driver : "?") + ", " + std::to_string(sampleRate_) + " Hz, " +
            std::to_string(have.samples) + "-frame buffers";
    // SDL opens devices paused, so playback has to be started here; a device reopened while
    // paused_ is set stays still until setPaused(false).
    if (!paused_) SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioDevice::open(int sampleRate, Log& log) {
    const bool opened = open(sampleRate);
    report(log);
    return opened;
}

void AudioDevice::report(Log& log) {
    if (line_.empty()) return;
    if (warning_)
        log.warn(line_);
    else
        log.info(line_);
    line_.clear();
}

void AudioDevice::shutDownSoon() {
    // Cleared first, so that close() does not quit the subsystem a second time and deviceAdded()
    // does not open a device on it.
    subsystem_ = false;
    try {
        closer_ = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    } catch (const std::system_error&) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // no thread to be had: wait for it here
    }
}

void AudioDevice::close() {
    if (closer_.joinable()) closer_.join();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioDevice::deviceRemoved(std::uint32_t id, Log& log) {
    // Removal events for other devices, or arriving with none open, change nothing. subsystem_ is
    // left set below, which lets deviceAdded() try again later.
    if (device_ == 0 || id != device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    log.warn("audio: the device went away");
    // The default output may now be another device; when there is none, the next one plugged in.
    if (openDevice()) {
        report(log);
    } else {
        // Drops the failure line from openDevice(), since the warning below takes its place.
        line_.clear();
        log.warn("audio: no sound until a device is plugged in");
    }
}

void AudioDevice::deviceAdded(Log& log) {
    if (device_ != 0 || !subsystem_) return;
    if (openDevice())
        report(log);
    else
        line_.clear();
}

void AudioDevice::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (device_ == 0) return;
    if (!paused) SDL_ClearQueuedAudio(device_);
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

int AudioDevice::queuedFrames() const {
    if (device_ == 0) return 0;
    // A stereo float frame is 8 bytes, so 4096 queued bytes are 512 frames.
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
}

int AudioDevice::framesToRender(double seconds, int sampleRate, int queuedFrames) {
    const double share = std::max(0.0, seconds) * sampleRate;
    // For 1/60 s at 48000 Hz the share is 800 frames; with 1000 queued that gives 800 + 1024 -
    // 1000 = 824. A long stall is capped at 4800, and an overfull queue gives 0.
    const int wanted = static_cast<int>(std::lround(share)) + kQueuedBuffers * kBufferFrames - queuedFrames;
    return std::clamp(wanted, 0, sampleRate / 10);
}

void AudioDevice::feed(Mixer& mixer, double seconds) {
    if (paused_) return;
    // Without a device the queue is taken as full, so exactly the frame's share is pulled.
    const int queued = device_ != 0 ? queuedFrames() : kQueuedBuffers * kBufferFrames;
    const int frames = framesToRender(seconds, sampleRate_, queued);
    if (frames == 0) return;
    buffer_.resize(static_cast<std::size_t>(frames) * 2);
    mixer.render(buffer_.data(), frames);
    if (device_ != 0) SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace engine
