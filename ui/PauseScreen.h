#pragma once
// What a player sees while the app is paused (focus lost, page hidden, window minimised): the
// game dimmed under "Paused", game time standing still. On resume the picture stays dimmed and
// counts "3", "2", "1" over countdownSeconds of real time (the frames' own clock, so the
// simulated one in tests) while game time still stands still; the frame the count runs out it
// hides and gives back the time scale found when the pause began (so a pause during the rate
// prompt or an advert card resumes to their still time). Whoever sets another time scale while
// the screen is up (after the frame's tweens, like the advert cards) gets it back at that end.
// The dimmed backdrop takes every press meanwhile: a returning player is not thrown into a
// spinning ring by the press that brought the window back.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class PauseScreen : public engine::Component {
public:
    double countdownSeconds = 3;
    /// The dimmed backdrop with the labels: shown while paused or counting. Set by the scene.
    engine::Ref<engine::GameObject> view;
    /// Empty while paused, then the whole seconds left. Set by the scene.
    engine::Ref<engine::Text> count;

    /// The app was paused: show the screen and stop game time (again, if it was counting).
    void Pause();
    /// The app came back: count down, then play.
    void Resume();
    /// Shown (paused or counting).
    bool isUp() const { return state_ != State::Playing; }

    void onFrame() override;
    void onGui() override;

private:
    enum class State { Playing, Paused, Counting };
    void show(bool on);

    State state_ = State::Playing;
    double resumeAt_ = 0;  // real seconds
    float restoreScale_ = 1;
};
