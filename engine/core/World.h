#pragma once
// The running game: the loaded scene's objects, the clock, the shared random generator, the log
// and the engine's systems (input state, physics, tweens, audio mixer). One World per run of the
// app (tests make as many as they like); nothing in the engine is global.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace engine {

class Camera;
class Input;
class Physics;
class TweenManager;
class Mixer;
class GuiLayer;

/// An object template: a function that builds an object tree and returns its root.
using Template = std::function<GameObject&(World&)>;
/// A scene: a function that builds every root object of the scene.
using SceneBuilder = std::function<void(World&)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Systems.
    Time& time() { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Input& input() { return *input_; }
    Physics& physics() { return *physics_; }
    TweenManager& tweens() { return *tweens_; }
    Mixer& audio() { return *mixer_; }
    GuiLayer& gui() { return *gui_; }
    const ObjectRegistry& registry() const { return registry_; }

    // Objects.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Builds a copy from a template; its hooks run once the whole tree exists.
    GameObject& instantiate(const Template& objectTemplate);
    /// Marks the object and its subtree for removal at the end of the frame.
    void destroy(GameObject& object);
    /// The first active object, in creation order, carrying a T; nullptr when there is none.
    template <class T>
    T* findObjectOfType() const {
        for (const auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyRequested())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// The first active object with this name, or nullptr.
    GameObject* find(const std::string& name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    /// The camera on the first active object tagged "MainCamera", or nullptr.
    Camera* mainCamera();

    /// While a build scope is open, creation and enable hooks wait; closing the outermost scope
    /// runs them in the order the components were added. Templates and scenes build in one scope.
    void beginBuild() { ++buildDepth_; }
    void endBuild();

    // Scenes, addressed by name or by build index (the order they were added in).
    void addScene(std::string name, SceneBuilder builder);
    /// Loads at the end of the current frame (at once when no frame is running).
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    const std::string& sceneName() const { return sceneName_; }
    int sceneBuildIndex() const { return sceneIndex_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    /// Called after every scene load with the scene's name (trace output, tests).
    std::function<void(const std::string&)> onSceneLoaded;
    /// Told of every pause and resume (a recording of the run keeps them), before the pause hooks.
    std::function<void(bool paused)> onPause;

    /// Observers of game events (see Trace.h); none by default.
    void setTraceSink(TraceSink* sink) { traceSink_ = sink; }
    void trace(std::string_view event, std::initializer_list<TraceField> fields = {}) {
        if (traceSink_) traceSink_->event(event, fields);
    }

    /// One frame of realSeconds: see the order in World.cpp.
    void frame(double realSeconds);
    /// The app was paused (true) or resumed (false): runs every pause hook.
    void pause(bool paused);
    /// The app quits: runs every quit hook.
    void quit();

    // Used by Component and GameObject.
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    void addInvoke(Component& owner, Callback<void()> fn, float delay, float interval, bool repeating);
    void cancelInvokes(const Component& owner);
    int routineCount() const;
    int invokeCount() const;
    void refreshActivity(GameObject& root);  // after a change of active flag or parent
    void attached(Component& c);              // a component was added to an object
    void syncEnabled(Component& c);           // run enable/disable hooks if its state changed

private:
    struct RoutineRecord;
    struct InvokeRecord;
    void runStarts();
    void physicsStep();
    void resumeRoutines(WaitKind step);
    void runInvokes();
    void runHookList(std::vector<Component*>& list, void (Component::*hook)());
    void removeDestroyed();
    void loadPendingScene();
    void destroyAllNow();
    void compactRoutines();

    ObjectRegistry registry_;
    Time time_;
    Random random_;
    Log log_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<GuiLayer> gui_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> pendingCreate_, pendingStart_;
    bool startsDue_ = false;  // a component was added, enabled or switched on since runStarts last looked
    std::vector<Component*> physicsHooks_, frameHooks_, guiHooks_;
    std::vector<RoutineRecord> routines_;
    std::vector<InvokeRecord> invokes_;
    std::vector<Transform*> activityStack_;      // refreshActivity's walk
    std::vector<GameObject*> activityChanged_;  // refreshActivity's changes, nested calls stacked
    bool destroyPending_ = false;
    int buildDepth_ = 0;
    bool inFrame_ = false;
    int resumingRoutine_ = -1;
    double physicsAccumulator_ = 0;
    long physicsStepCount_ = 0;
    Ref<Camera> mainCamera_;
    TraceSink* traceSink_ = nullptr;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> scenes_;
    std::string sceneName_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;
};

}  // namespace engine
