#include "content/Sounds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "services/SoundManager.h"

namespace app {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = kSoundRate;

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

/// Linear fades at both ends, in samples.
void fadeEnds(std::vector<float>& s, int fadeIn, int fadeOut) {
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < fadeIn && i < n; ++i) s[static_cast<std::size_t>(i)] *= static_cast<float>(i) / fadeIn;
    for (int i = 0; i < fadeOut && i < n; ++i)
        s[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / fadeOut;
}

/// Scales so the loudest sample has magnitude `peak`.
void normalise(std::vector<float>& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s) v *= peak / top;
}

/// A small fixed-seed generator for the noise in the failure sound.
class Noise {
public:
    float next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<float>(static_cast<std::int32_t>(state_ >> 32)) / 2147483648.0f;
    }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

/// A sine oscillator by rotation (cheaper than std::sin per sample, exact enough for seconds).
class Sine {
public:
    explicit Sine(double hz) : stepC_(std::cos(kTwoPi * hz / kRate)), stepS_(std::sin(kTwoPi * hz / kRate)) {}
    float next() {
        const float out = sine();
        step();
        return out;
    }
    float sine() const { return static_cast<float>(s_); }
    float cosine() const { return static_cast<float>(c_); }
    void step() {
        const double c = c_ * stepC_ - s_ * stepS_;
        s_ = s_ * stepC_ + c_ * stepS_;
        c_ = c;
    }

private:
    double c_ = 1, s_ = 0;
    double stepC_, stepS_;
};

/// One note: `length` seconds from `start`, wrapping round the end of the buffer it is added to.
/// Envelope: linear attack, then exponential decay with time constant `decay`, then a linear
/// release over the last `release` seconds. `detune` adds a second sine that many hertz above,
/// whose slow beating gives the pads some life.
struct Note {
    int midi;
    double start, length;  // seconds
    float gain;
    double attack = 0.01, decay = 1e9, release = 0.05, detune = 0;
    float second = 0;      // level of the octave overtone

    /// Everything but where it starts and how loud: notes alike in this sound alike.
    bool soundsLike(const Note& o) const {
        return midi == o.midi && length == o.length && attack == o.attack && decay == o.decay &&
               release == o.release && detune == o.detune && second == o.second;
    }
};

/// The note's samples at gain 1.
std::vector<float> renderNote(const Note& n) {
    const int length = samplesFor(n.length);
    const int attack = std::max(1, samplesFor(n.attack)), release = std::max(1, samplesFor(n.release));
    const double hz = midiHz(n.midi);
    Sine base(hz), beat(hz + n.detune);
    const bool detuned = n.detune != 0;
    const double decayPerSample = std::exp(-1.0 / (n.decay * kRate));
    std::vector<float> out(static_cast<std::size_t>(std::max(length, 0)));
    double level = 1;
    for (int k = 0; k < length; ++k) {
        float env = static_cast<float>(level);
        level *= decayPerSample;
        if (k < attack) env *= static_cast<float>(k) / attack;
        if (k > length - release) env *= static_cast<float>(length - k) / release;
        // sin 2x = 2 sin x cos x: the octave overtone needs no oscillator of its own.
        const float sine = base.sine(), cosine = base.cosine();
        base.step();
        float v = sine + n.second * 2 * sine * cosine;
        if (detuned) v = 0.5f * (v + beat.next());
        out[static_cast<std::size_t>(k)] = env * v;
    }
    return out;
}

/// Adds `gain` times `wave` to the circular buffer from sample `at`, wrapping round its end.
void addWave(std::vector<float>& buf, const std::vector<float>& wave, std::size_t at, float gain) {
    const std::size_t total = buf.size();
    if (total == 0) return;
    at %= total;
    for (std::size_t k = 0; k < wave.size();) {
        const std::size_t run = std::min(wave.size() - k, total - at);
        float* out = buf.data() + at;
        const float* in = wave.data() + k;
        for (std::size_t i = 0; i < run; ++i) out[i] += gain * in[i];
        k += run;
        at = 0;
    }
}

/// Adds the notes to a circular buffer. The music repeats its notes many times (the same pad tone
/// in several chords, the same arpeggio tone every bar), so each different note is worked out
/// once, into one scratch buffer, and added, scaled, wherever it plays.
void addNotes(std::vector<float>& buf, const std::vector<Note>& notes) {
    std::vector<bool> done(notes.size(), false);
    std::vector<float> wave;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (done[i]) continue;
        wave = renderNote(notes[i]);
        for (std::size_t j = i; j < notes.size(); ++j) {
            if (done[j] || !notes[j].soundsLike(notes[i])) continue;
            addWave(buf, wave, static_cast<std::size_t>(samplesFor(notes[j].start)), notes[j].gain);
            done[j] = true;
        }
    }
}

}  // namespace

namespace {

constexpr double kBeepSeconds = 0.08, kFailSeconds = 0.6, kSuccessSeconds = 0.6;

engine::AudioClipRef synthesiseBeep() {
    const int n = samplesFor(kBeepSeconds);
    std::vector<float> s(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate;
        // A quick upward chirp from 1320 Hz towards 1760 Hz, a square-ish edge from the third
        // harmonic, decaying within a few tens of milliseconds.
        const double hz = 1320.0 + 440.0 * (1.0 - std::exp(-t / 0.015));
        phase += kTwoPi * hz / kRate;
        const double tone = std::sin(phase) + 0.25 * std::sin(3 * phase);
        s[static_cast<std::size_t>(i)] = static_cast<float>(tone * std::exp(-t / 0.03));
    }
    fadeEnds(s, samplesFor(0.002), samplesFor(0.01));
    normalise(s, 0.45f);
    return engine::makeCompactAudioClip("beep", kSoundRate, s);
}

engine::AudioClipRef synthesiseFail() {
    const int n = samplesFor(kFailSeconds);
    std::vector<float> s(static_cast<std::size_t>(n));
    Noise noise;
    double phase = 0;
    float hiss = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate, u = t / kFailSeconds;
        // Falls two octaves, 440 Hz to 110 Hz, along an exponential path.
        const double hz = 440.0 * std::pow(0.25, u);
        phase += kTwoPi * hz / kRate;
        const double tone = std::sin(phase) + std::sin(3 * phase) / 9.0;  // a soft triangle-like tone
        hiss += 0.2f * (noise.next() - hiss);                             // noise, dulled a little
        const double env = std::pow(1.0 - u, 1.5);
        s[static_cast<std::size_t>(i)] = static_cast<float>((tone + 0.35 * hiss) * env);
    }
    fadeEnds(s, samplesFor(0.005), samplesFor(0.02));
    normalise(s, 0.45f);
    return engine::makeCompactAudioClip("fail", kSoundRate, s);
}

engine::AudioClipRef synthesiseSuccess() {
    const double length = kSuccessSeconds;
    std::vector<float> s(static_cast<std::size_t>(samplesFor(length)));
    std::vector<Note> notes;
    const int tones[] = {72, 76, 79, 84};  // C E G C, each 0.12 s after the one before
    for (int i = 0; i < 4; ++i) {
        const double start = 0.12 * i;
        notes.push_back({tones[i], start, length - start, 0.25f, 0.004, 0.18, 0.03, 0, 0.3f});
    }
    addNotes(s, notes);
    fadeEnds(s, samplesFor(0.002), samplesFor(0.03));
    normalise(s, 0.45f);
    return engine::makeCompactAudioClip("success", kSoundRate, s);
}

constexpr double kBeat = 0.75;  // 80 beats a minute
constexpr double kBar = 4 * kBeat;
constexpr double kMusicSeconds = 4 * kBar;

// By Sound: made yet, so that a scene needs its stand-in no more.
std::atomic<bool> made[4];

engine::AudioClipRef madeAs(Sound sound, engine::AudioClipRef clip) {
    made[static_cast<int>(sound)] = true;
    return clip;
}

engine::AudioClipRef synthesiseMusicLoop() {
    constexpr double beat = kBeat;
    constexpr double bar = kBar;
    std::vector<float> s(static_cast<std::size_t>(samplesFor(kMusicSeconds)));
    // Cmaj7, Am7, Fmaj7, G6: bass note, then four pad tones.
    const int chords[4][5] = {
        {36, 60, 64, 67, 71},
        {45, 57, 60, 64, 67},
        {41, 57, 60, 64, 65},
        {43, 55, 59, 62, 64},
    };
    // Which pad tone (1..4), an octave up, each eighth note plays: a slow rise and fall.
    const int arpeggio[8] = {1, 2, 3, 4, 3, 2, 3, 2};
    std::vector<Note> notes;
    for (int b = 0; b < 4; ++b) {
        const double t0 = b * bar;
        const int* chord = chords[b];
        // The bass and the pad ring one beat into the next bar, overlapping the next chord's
        // attack; the last bar's tail wraps round to the start.
        notes.push_back({chord[0], t0, bar + beat, 0.16f, 0.03, 2.5, 0.7, 0, 0.2f});
        for (int p = 1; p <= 4; ++p) notes.push_back({chord[p], t0, bar + beat, 0.06f, 0.7, 1e9, 1.2, 0.35, 0.1f});
        for (int e = 0; e < 8; ++e) {
            const int tone = chord[arpeggio[e]] + 12;
            const float gain = e % 2 == 0 ? 0.085f : 0.06f;  // a gentle lilt on the beats
            notes.push_back({tone, t0 + e * beat / 2, 1.1, gain, 0.006, 0.3, 0.3, 0, 0.15f});
        }
    }
    addNotes(s, notes);
    normalise(s, 0.32f);
    return engine::makeCompactAudioClip("music", kSoundRate, s);
}

}  // namespace

// Function-local statics: the first caller synthesises, any other waits for it.
engine::AudioClipRef makeBeep() {
    static const engine::AudioClipRef clip = madeAs(Sound::Beep, synthesiseBeep());
    return clip;
}

engine::AudioClipRef makeFail() {
    static const engine::AudioClipRef clip = madeAs(Sound::Fail, synthesiseFail());
    return clip;
}

engine::AudioClipRef makeSuccess() {
    static const engine::AudioClipRef clip = madeAs(Sound::Success, synthesiseSuccess());
    return clip;
}

engine::AudioClipRef makeMusicLoop() {
    static const engine::AudioClipRef clip = madeAs(Sound::Music, synthesiseMusicLoop());
    return clip;
}

engine::AudioClipRef makeSound(Sound sound) {
    switch (sound) {
        case Sound::Beep:
            return makeBeep();
        case Sound::Fail:
            return makeFail();
        case Sound::Success:
            return makeSuccess();
        case Sound::Music:
            break;
    }
    return makeMusicLoop();
}

namespace {

const engine::AudioClipRef& silenceOf(Sound sound) {
    static const std::array<engine::AudioClipRef, 4> clips = [] {
        const std::pair<const char*, double> kinds[] = {
            {"beep", kBeepSeconds}, {"fail", kFailSeconds}, {"success", kSuccessSeconds}, {"music", kMusicSeconds}};
        std::array<engine::AudioClipRef, 4> silent;
        for (std::size_t i = 0; i < silent.size(); ++i) {
            std::vector<std::int16_t> zeros(static_cast<std::size_t>(samplesFor(kinds[i].second)));
            silent[i] = std::make_shared<const engine::AudioClip>(kinds[i].first, kSoundRate, std::move(zeros));
        }
        return silent;
    }();
    return clips[static_cast<std::size_t>(sound)];
}

}  // namespace

engine::AudioClipRef soundOrSilence(Sound sound) {
    return made[static_cast<int>(sound)] ? makeSound(sound) : silenceOf(sound);
}

void swapInSounds(engine::World& world) {
    const auto swap = [](engine::AudioClipRef& clip) {
        for (const Sound sound : {Sound::Beep, Sound::Fail, Sound::Success, Sound::Music})
            if (clip && clip == silenceOf(sound)) clip = makeSound(sound);
    };
    for (const auto& object : world.objects()) {
        if (auto* source = object->getComponent<engine::AudioSource>()) swap(source->clip);
        if (auto* sounds = object->getComponent<SoundManager>()) {
            swap(sounds->soundBeep);
            swap(sounds->soundFail);
            swap(sounds->soundSuccess);
        }
    }
}

void prepareSounds() {
    makeBeep();
    makeFail();
    makeSuccess();
    makeMusicLoop();
}

}  // namespace app
