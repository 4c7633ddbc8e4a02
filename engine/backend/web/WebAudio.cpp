/*
 * Keeps the page's audio queue filled from the mixer, once per feed() call. While audio plays, the
 * queue's length decides how much to render; without it, the mixer is advanced by elapsed time and
 * owed_ carries the fractions.
 */
#include "engine/backend/web/WebAudio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/backend/web/PageCalls.h"
#include "engine/core/Log.h"

namespace engine {

void WebAudio::open(int sampleRate, bool sound, Log& log) {
    sampleRate_ = sampleRate;
    sound_ = sound;
    if (!sound) {
        log.info("audio: no sound (switched off)");
        return;
    }
    rw_audio_open(sampleRate, kBufferFrames);
    log.info("audio: Web Audio at " + std::to_string(sampleRate) + " Hz from the first touch, click or key");
}

int WebAudio::framesToRender(double seconds, int sampleRate, int queuedFrames) {
    const double share = std::max(0.0, seconds) * sampleRate;
    if (queuedFrames < 0) return std::clamp(static_cast<int>(std::lround(share)), 0, sampleRate / 10);
    // At 48000 Hz, 1/60 s is 800 frames; with 900 queued this wants 800 + 1024 - 900 = 924. With
    // 2000 queued it comes to -176, clamped to 0.
    const int wanted = static_cast<int>(std::lround(share)) + kBufferFrames + kMarginFrames - queuedFrames;
    return std::clamp(wanted, 0, sampleRate / 10);
}

void WebAudio::feed(Mixer& mixer, double seconds) {
    const int queued = sound_ ? rw_audio_queued() : -1;
    if (queued < 0) {
        // Nothing plays: move on exactly the frames the clock went through, fractions carried
        // over, reading no sample (so none is synthesised before the sound starts).
        owed_ += std::max(0.0, seconds) * sampleRate_;
        const int frames = std::min(static_cast<int>(owed_), sampleRate_ / 10);
        // After a one-second gap at 48000 Hz, 4800 frames advance and the other 43200 shrink to 1
        // rather than being caught up later.
        owed_ = std::min(owed_ - frames, 1.0);
        mixer.advance(frames);
        return;
    }
    const int frames = framesToRender(seconds, sampleRate_, queued);
    owed_ = 0;
    if (frames <= 0) return;
    buffer_.resize(static_cast<std::size_t>(frames) * 2);
    mixer.render(buffer_.data(), frames);
    rw_audio_push(buffer_.data(), frames);
}

void WebAudio::pause(bool paused) {
    if (sound_) rw_audio_pause(paused ? 1 : 0);
}

}  // namespace engine
