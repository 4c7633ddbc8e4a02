#pragma once
// Plays named states of sprite frames into a SpriteRenderer, on scaled time. The first state
// added is the entry state: it starts whenever the animator is enabled (so a fresh copy of a
// template plays at once, and reactivating an object starts over). A state of n frames lasts
// n * frameDuration; a looping state wraps, any other holds its last frame and, when it reaches
// its end, calls the state-end callback once with the state's name. A state counts its time from
// the frame after the one it started in, wherever in that frame it started: a reactivated copy
// plays exactly as long as a new one, which only gets its first every-frame hook the next frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer;

struct AnimationState {
    std::vector<SpritePtr> frames;
    float frameDuration = 0.1f;  // seconds per frame
    bool loop = true;
};

class Animator : public Component {
public:
    /// Multiplies the time the states advance by.
    float speed = 1;

    /// Adds or replaces a state.
    void addState(std::string name, AnimationState state);
    bool hasState(std::string_view name) const { return findState(name) >= 0; }
    /// Starts the named state from its first frame, even if it is the current one. An unknown name
    /// is logged and ignored.
    void play(std::string_view name);
    /// Empty until a state has played.
    const std::string& currentState() const;
    /// Scaled seconds since the current state started (times speed).
    float stateTime() const { return static_cast<float>(stateTime_); }
    int frameIndex() const { return frame_; }

    /// The renderer the frames go to; by default the SpriteRenderer on the same object.
    void setTarget(SpriteRenderer* renderer);
    void onStateEnd(std::function<void(const std::string&)> callback) {
        stateEnd_ = std::move(callback);
        ++stateEndSets_;
    }

    void onEnable() override;
    void onFrame() override;

private:
    struct Entry {
        std::string name;
        AnimationState state;
    };
    int findState(std::string_view name) const;
    void showFrame();

    std::vector<Entry> states_;
    int current_ = -1;
    int frame_ = 0;
    double stateTime_ = 0;
    long startedInFrame_ = -1;  // Time::frameCount() when the current state started
    bool ended_ = false;
    Ref<SpriteRenderer> target_;
    bool targetSet_ = false;
    std::function<void(const std::string&)> stateEnd_;
    long stateEndSets_ = 0;  // onStateEnd calls, to tell a callback that replaced itself
};

}  // namespace engine
