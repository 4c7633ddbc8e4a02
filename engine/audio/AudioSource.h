#pragma once
// Plays clips into the world's mixer. One main clip (play/stop, optionally looping) plus any
// number of one-shots mixed on top; both follow the source's pitch, volume and mute.
//
// A source is heard only while it is enabled and its object is active: it joins the mixer in its
// enable hook and leaves it in its disable hook, and leaving stops the main clip and drops the
// source's one-shots. The play position advances only when the mixer renders (once per frame in
// the window backend; never in a headless run unless something pulls samples).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class Mixer;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    AudioClipRef clip;
    bool loop = false;
    float volume = 1;  // 0..1, clamped when mixed
    /// Playback rate: 1 normal, 2 an octave up, 0 holds still, negative plays backwards.
    float pitch = 1;
    /// A muted source keeps its place, silently.
    bool mute = false;

    /// Starts `clip` from its first sample, or from its last one when the pitch is negative.
    /// Called before the source is first enabled, it starts playing once it is.
    void play();
    /// Stops the main clip; one-shots play on.
    void stop();
    /// The main clip is playing (one-shots do not count).
    bool isPlaying() const { return playing_; }
    /// Mixes `oneShot` in on top of whatever plays; nothing playing is cut. Needs the source to be
    /// active and enabled; ignored otherwise, or when oneShot is empty.
    void playOneShot(AudioClipRef oneShot, float volumeScale = 1);

    /// Play position of the main clip in seconds of the clip.
    float time() const;
    void setTime(float seconds);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Mixer;
    void leaveMixer();

    Mixer* mixer_ = nullptr;  // set while registered
    bool playing_ = false;
    double position_ = 0;  // frames of the clip, fractional
};

}  // namespace engine
