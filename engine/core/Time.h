#pragma once
// The clock as the game sees it. Seconds; "scaled" time runs at timeScale, "real" time does not.
// The World advances it once per frame from the real duration the backend measured.

namespace engine {

/// Seconds within which a moment counts as reached. The clock is a sum of 1/60 s frames, so sixty
/// of them make 0.9999999999999999 and hours of them drift by nanoseconds: a deadline, a touch or a
/// tween end that is a whole number of frames away still lands on its exact frame. Far below a
/// frame, so it never moves anything by one.
inline constexpr double kTimeEpsilon = 1e-6;

class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;      // scaled seconds per physics step
    static constexpr float kMaxFrameDuration = 0.333f;  // longer frames are clipped (a stall, a debugger)

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) {
        timeScale_ = scale < 0 ? 0 : scale;
        ++timeScaleSets_;
    }
    /// How many times the time scale was set: a change of it tells that someone asked, even for
    /// the value it had already.
    long timeScaleSets() const { return timeScaleSets_; }
    /// Scaled duration of this frame.
    float deltaTime() const { return static_cast<float>(delta_); }
    /// Real duration of this frame.
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    /// Scaled seconds since the current scene was loaded.
    double timeSinceSceneLoad() const { return sinceSceneLoad_; }
    /// Real seconds since the world started.
    double realTime() const { return realTime_; }
    /// Scaled seconds since the world started.
    double scaledTime() const { return scaledTime_; }
    long frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// A request to give back memory that nothing references; counted, otherwise a no-op here.
    void requestMemoryReclaim() { ++reclaimRequests_; }
    int reclaimRequests() const { return reclaimRequests_; }

private:
    friend class World;
    void advance(double realSeconds) {
        if (realSeconds < 0) realSeconds = 0;
        if (realSeconds > kMaxFrameDuration) realSeconds = kMaxFrameDuration;
        unscaledDelta_ = realSeconds;
        delta_ = realSeconds * timeScale_;
        realTime_ += realSeconds;
        scaledTime_ += delta_;
        sinceSceneLoad_ += delta_;
        ++frameCount_;
    }
    float timeScale_ = 1;
    long timeScaleSets_ = 0;
    double delta_ = 0, unscaledDelta_ = 0;
    double sinceSceneLoad_ = 0, realTime_ = 0, scaledTime_ = 0;
    long frameCount_ = 0;
    int targetFrameRate_ = 60;
    int reclaimRequests_ = 0;
};

}  // namespace engine
