#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace engine {
namespace {

/// Adds `frames` frames of the samples `s` (n of them, each times `scale`) to `out` starting at
/// `position` (clip frames), stepping by `step` per output frame. A looping clip wraps both ways;
/// otherwise the voice ends when it runs off either end. Returns false when it has ended. A zero
/// gain still advances the position; with no `out` only the position moves, no sample is read.
template <class Sample>
bool mixSamples(const Sample* s, int n, float scale, double& position, double step, bool loop, float gain, float* out,
                int frames) {
    if (n == 0) return false;
    const double length = n;
    const float g = gain * scale;
    double pos = position;
    // Only the position moves, in whole clip frames (a clip at the mixer's rate, at pitch 1): the
    // frame-by-frame wrapping and adding below lands exactly here, all values being whole.
    if (!out && loop && frames > 0 && step == std::floor(step) && pos == std::floor(pos)) {
        pos += step * (frames - 1);
        if (pos >= length || pos < 0) pos -= length * std::floor(pos / length);
        position = pos + step;
        return true;
    }
    for (int i = 0; i < frames; ++i) {
        if (loop) {
            if (pos >= length || pos < 0) {
                pos -= length * std::floor(pos / length);
                if (pos >= length) pos = 0;  // a tiny negative value can round up to length
            }
        } else if (pos < 0 || pos > length - 1) {
            position = pos;
            return false;
        }
        if (!out) {
            pos += step;
            continue;
        }
        const int index = static_cast<int>(pos);
        const float frac = static_cast<float>(pos - index);
        const float a = static_cast<float>(s[index]);
        const float b = index + 1 < n ? static_cast<float>(s[index + 1]) : (loop ? static_cast<float>(s[0]) : a);
        const float v = (a + (b - a) * frac) * g;
        out[2 * i] += v;
        out[2 * i + 1] += v;
        pos += step;
    }
    position = pos;
    return loop || (pos >= 0 && pos <= length - 1);
}

bool mixClip(const AudioClip& clip, double& position, double step, bool loop, float gain, float* out, int frames) {
    // Advancing alone must not make the samples of a clip synthesised on demand.
    if (!out) return mixSamples<float>(nullptr, clip.frameCount(), 1.0f, position, step, loop, gain, out, frames);
    if (clip.compact())
        return mixSamples(clip.shorts().data(), clip.frameCount(), AudioClip::kShortScale, position, step, loop, gain,
                          out, frames);
    return mixSamples(clip.floats().data(), clip.frameCount(), 1.0f, position, step, loop, gain, out, frames);
}

float sourceGain(const AudioSource& source) { return source.mute ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f); }

}  // namespace

float softClip(float sample) {
    const float magnitude = std::fabs(sample);
    if (magnitude <= Mixer::kClipKnee) return sample;
    // tanh has slope 1 at 0, so the bend joins the straight part without a kink.
    constexpr float room = 1.0f - Mixer::kClipKnee;
    const float bent = Mixer::kClipKnee + room * std::tanh((magnitude - Mixer::kClipKnee) / room);
    return std::copysign(std::min(bent, 0.99999f), sample);
}

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) { sources_.reserve(64); }

void Mixer::addSource(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void Mixer::removeSource(AudioSource& source) {
    std::erase(sources_, &source);
    for (Voice& v : voices_)
        if (v.source == &source) v = Voice{};
}

void Mixer::startOneShot(AudioSource& source, AudioClipRef clip, float volumeScale) {
    Voice* slot = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.source) {
            slot = &v;
            break;
        }
        if (v.serial < slot->serial) slot = &v;
    }
    const bool backwards = source.pitch < 0;
    const double start = backwards ? clip->frameCount() - 1 : 0;
    *slot = Voice{&source, std::move(clip), start, volumeScale, nextSerial_++};
}

int Mixer::activeOneShots() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.source; }));
}

void Mixer::render(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
    if (!mix(out, frames)) return;  // silence passes the clipper unchanged
    const float gain = muted_ ? 0.0f : std::max(masterVolume, 0.0f);
    for (std::ptrdiff_t i = 0; i < 2 * static_cast<std::ptrdiff_t>(frames); ++i) out[i] = softClip(out[i] * gain);
}

void Mixer::advance(int frames) {
    if (frames > 0) mix(nullptr, frames);
}

bool Mixer::mix(float* out, int frames) {
    const double rate = sampleRate_;
    bool any = false;

    for (AudioSource* s : sources_) {
        if (!s->playing_) continue;
        if (!s->clip) {
            s->playing_ = false;
            continue;
        }
        any = true;
        const double step = s->pitch * (s->clip->sampleRate() / rate);
        if (!mixClip(*s->clip, s->position_, step, s->loop, sourceGain(*s), out, frames)) s->stop();
    }
    for (Voice& v : voices_) {
        if (!v.source) continue;
        any = true;
        const double step = v.source->pitch * (v.clip->sampleRate() / rate);
        if (!mixClip(*v.clip, v.position, step, false, sourceGain(*v.source) * v.volumeScale, out, frames)) v = Voice{};
    }
    return any;
}

}  // namespace engine
