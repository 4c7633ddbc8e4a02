#pragma once
// Sound on the page: the engine's mixer, rendered on the main thread once a frame, into a queue
// that the page's Web Audio plays from: an audio worklet (128-frame quanta on the audio thread),
// or where worklets are missing or not allowed (a page over plain http from another machine) the
// older ScriptProcessor node, a callback of kBufferFrames frames. As on
// desktop, each frame renders about as many frames as it lasted, topped up so that one callback's
// worth plus a margin stays queued, and no more: the delay from a slash to its beep stays short.
//
// Browsers let a page make sound only after a touch, click or key: until then, and while the page
// is hidden, the mixer is still pulled at the frame's pace, so sounds start and end on time.
#include <vector>

namespace engine {

class Log;
class Mixer;

class WebAudio {
public:
    static constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz
    static constexpr int kMarginFrames = 512;

    /// Asks the page for output at the mixer's rate; silence when switched off.
    void open(int sampleRate, bool sound, Log& log);
    /// Renders about `seconds` of the mixer and queues it when the audio plays.
    void feed(Mixer& mixer, double seconds);
    void pause(bool paused);

    /// Frames feed() renders: the frame's share plus what brings the queue back to one callback
    /// and the margin, never below zero nor above a tenth of a second. queuedFrames < 0 (no
    /// audio yet) renders exactly the share.
    static int framesToRender(double seconds, int sampleRate, int queuedFrames);

private:
    bool sound_ = false;
    int sampleRate_ = 48000;
    double owed_ = 0;  // fractions of a frame carried to the next render without audio
    std::vector<float> buffer_;
};

}  // namespace engine
