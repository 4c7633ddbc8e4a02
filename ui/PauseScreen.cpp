/*
 * Stops game time with a time scale of 0 and gives it back after a countdown in real time, which
 * runs on regardless. Pause, Resume and onFrame move the state from Playing to Paused to Counting
 * and back.
 */
#include "ui/PauseScreen.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

void PauseScreen::show(bool on) {
    if (view) view->setActive(on);
}

void PauseScreen::Pause() {
    engine::Time& time = world().time();
    // Pausing again, even during the countdown, must not save the 0 set below as the scale to
    // restore.
    if (state_ == State::Playing) restoreScale_ = time.timeScale();
    state_ = State::Paused;
    time.setTimeScale(0);
    if (count) count->text.clear();
    show(true);
}

void PauseScreen::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Counting;
    resumeAt_ = world().time().realTime() + countdownSeconds;
    if (count) count->text = std::to_string(static_cast<int>(std::ceil(countdownSeconds - engine::kTimeEpsilon)));
}

void PauseScreen::onFrame() {
    if (state_ != State::Counting) return;
    const double left = resumeAt_ - world().time().realTime();
    if (left > engine::kTimeEpsilon) {
        // Rounded up: 2.3 s left shows 3.
        if (count) count->text = std::to_string(static_cast<int>(std::ceil(left - engine::kTimeEpsilon)));
        return;
    }
    state_ = State::Playing;
    show(false);
    world().time().setTimeScale(restoreScale_);
}

void PauseScreen::onGui() {
    if (state_ == State::Playing) return;
    engine::Time& time = world().time();
    // A scale set elsewhere meanwhile is kept for the resume, and the clock stopped again.
    if (time.timeScale() != 0) {
        restoreScale_ = time.timeScale();
        time.setTimeScale(0);
    }
}
