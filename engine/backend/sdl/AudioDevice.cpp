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

AudioDevice::Outcome AudioDevice::openNow(int sampleRate) {
    Outcome o;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        o.warning = true;
        o.line = std::string("audio: no sound (") + SDL_GetError() + ")";
        return o;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string driverName = driver ? driver : "?";
    if (driverName == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        o.line = "audio: no sound (the dummy audio driver)";
        return o;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware wants something else, and the queue
    // always holds what the mixer writes.
    o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (o.device == 0) {
        o.warning = true;
        o.line = std::string("audio: no sound (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return o;
    }
    o.subsystem = true;
    o.line = "audio: " + driverName + ", " + std::to_string(sampleRate) + " Hz, " + std::to_string(have.samples) +
             "-frame buffers";
    return o;
}

void AudioDevice::startOpening(int sampleRate) {
    close();
    sampleRate_ = sampleRate;
    done_ = false;
    try {
        opener_ = std::thread([this, sampleRate] {
            outcome_ = openNow(sampleRate);
            done_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        outcome_ = openNow(sampleRate);  // no thread to be had: open here and now
        done_ = true;
    }
}

void AudioDevice::takeOver(Log* log) {
    if (opener_.joinable()) opener_.join();
    if (!done_.exchange(false)) return;
    device_ = outcome_.device;
    subsystem_ = outcome_.subsystem;
    if (log) {
        if (outcome_.warning)
            log->warn(outcome_.line);
        else
            log->info(outcome_.line);
    }
    outcome_ = Outcome{};
    if (device_ != 0 && !paused_) SDL_PauseAudioDevice(device_, 0);
}

bool AudioDevice::open(int sampleRate, Log& log) {
    startOpening(sampleRate);
    takeOver(&log);
    return device_ != 0;
}

void AudioDevice::settle(Log& log) {
    if (opener_.joinable() || done_) takeOver(&log);
}

void AudioDevice::close() {
    takeOver(nullptr);
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioDevice::lost(Log& log) {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    log.warn("audio: the device went away; no sound from now on");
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
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
}

int AudioDevice::framesToRender(double seconds, int sampleRate, int queuedFrames) {
    const double share = std::max(0.0, seconds) * sampleRate;
    const int wanted = static_cast<int>(std::lround(share)) + kQueuedBuffers * kBufferFrames - queuedFrames;
    return std::clamp(wanted, 0, sampleRate / 10);
}

void AudioDevice::feed(Mixer& mixer, double seconds, Log& log) {
    if (done_.load(std::memory_order_acquire)) takeOver(&log);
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
