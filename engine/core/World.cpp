#include "engine/core/World.h"

#include <algorithm>

#include "engine/audio/Mixer.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/GuiLayer.h"
#include "engine/tween/TweenManager.h"

namespace engine {

struct World::RoutineRecord {
    Component* owner;
    Life ownerLife;
    Routine::Handle handle;
    WaitKind kind;
    double resumeAt;     // scaled or real seconds, for the timed waits
    long afterFrame;     // Frame waits resume in a later frame than this one
    long afterStep;      // PhysicsStep waits resume after a later step than this one
    bool dead;
};

struct World::InvokeRecord {
    Component* owner;
    Life ownerLife;
    Callback<void()> fn;
    double due;  // scaled seconds
    float interval;
    bool repeating;
    bool dead;
};

World::World()
    : input_(std::make_unique<Input>()),
      physics_(std::make_unique<Physics>()),
      tweens_(std::make_unique<TweenManager>(random_)),
      mixer_(std::make_unique<Mixer>()),
      gui_(std::make_unique<GuiLayer>()) {
    routines_.reserve(64);
    invokes_.reserve(64);
}

World::~World() {
    tweens_->clear();
    destroyAllNow();
}

// ---------------------------------------------------------------------------------------------
// The order of one frame. Everything the game does happens inside one of these steps.
//
//  1. The clock advances by the frame's real duration; the backend has already filled Input.
//  2. First-frame hooks of components that have not had theirs.
//  3. Physics steps of 0.02 s scaled time, as many as the accumulated time allows; each runs the
//     physics-step hooks, then contact detection and the trigger-contact hooks, then resumes the
//     routines that wait for a physics step.
//  4. Every-frame hooks.
//  5. Routines whose wait is over (frames, scaled or real seconds), then due invocations.
//  6. Tweens advance (scaled or real time each) and run their callbacks.
//  7. GUI pass (the backend draws after frame() returns).
//  8. Objects destroyed during the frame are removed; handles to them read as empty from now on.
//  9. A requested scene load happens.
// ---------------------------------------------------------------------------------------------
void World::frame(double realSeconds) {
    inFrame_ = true;
    time_.advance(realSeconds);

    runStarts();

    physicsAccumulator_ += time_.delta_;
    while (physicsAccumulator_ >= Time::kPhysicsStep - kTimeEpsilon) {
        physicsAccumulator_ -= Time::kPhysicsStep;
        physicsStep();
    }

    runHookList(frameHooks_, &Component::onFrame);

    resumeRoutines(WaitKind::Frame);
    runInvokes();

    tweens_->update(time_.deltaTime(), time_.unscaledDeltaTime());

    gui_->clear();
    runHookList(guiHooks_, &Component::onGui);

    removeDestroyed();
    inFrame_ = false;
    loadPendingScene();
}

void World::physicsStep() {
    runHookList(physicsHooks_, &Component::onPhysicsStep);
    physics_->step();
    ++physicsStepCount_;
    resumeRoutines(WaitKind::PhysicsStep);
}

void World::runStarts() {
    // A component waiting here starts once it is active and enabled; until one is added, enabled
    // or switched on (each passes through attached() or syncEnabled()), a pass would start none.
    // Most of the waiting ones are pooled or hidden objects that wait for many frames.
    if (!startsDue_) return;
    startsDue_ = false;
    // A component created by a first-frame hook gets its own first-frame hook in the next frame.
    const std::size_t n = pendingStart_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        if (c->isActiveAndEnabled() && !c->owner_->destroyRequested_) {
            c->started_ = true;
            pendingStart_[i] = nullptr;
            c->onStart();
        }
    }
    for (Component* c : pendingStart_)
        if (c && !c->started_) pendingStart_[kept++] = c;
    pendingStart_.resize(kept);
}

void World::runHookList(std::vector<Component*>& list, void (Component::*hook)()) {
    // Index loop over the size at entry: components added by a hook join from the next pass.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->started_ && c->isActiveAndEnabled()) (c->*hook)();
    }
}

// --- objects ----------------------------------------------------------------------------------

GameObject& World::createObject(std::string name, Transform* parent) {
    const ObjectId id = registry_.allocate();
    objects_.push_back(std::make_unique<GameObject>(*this, id, std::move(name)));
    GameObject& o = *objects_.back();
    if (parent) {
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
        o.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    }
    return o;
}

GameObject& World::instantiate(const Template& objectTemplate) {
    beginBuild();
    GameObject& root = objectTemplate(*this);
    endBuild();
    return root;
}

void World::endBuild() {
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Hooks may build more objects; those queue behind and run in this same loop.
    for (std::size_t i = 0; i < pendingCreate_.size(); ++i) {
        Component* c = pendingCreate_[i];
        if (c && !c->created_) syncEnabled(*c);
    }
    pendingCreate_.clear();
}

void World::attached(Component& c) {
    if (c.hooks_ & kHookPhysicsStep) physicsHooks_.push_back(&c);
    if (c.hooks_ & kHookFrame) frameHooks_.push_back(&c);
    if (c.hooks_ & kHookGui) guiHooks_.push_back(&c);
    pendingStart_.push_back(&c);
    startsDue_ = true;
    if (buildDepth_ > 0) {
        pendingCreate_.push_back(&c);
        return;
    }
    syncEnabled(c);
}

void World::syncEnabled(Component& c) {
    startsDue_ = true;
    GameObject& o = *c.owner_;
    if (!o.activeInHierarchy_) {
        if (c.enabledHookRan_) {
            c.enabledHookRan_ = false;
            c.onDisable();
        }
        return;
    }
    if (!c.created_) {
        if (buildDepth_ > 0) return;  // runs when the build scope closes
        c.created_ = true;
        c.onCreate();
        if (o.destroyRequested_ || !o.activeInHierarchy_) return;
    }
    const bool shouldRun = c.enabled_;
    if (shouldRun != c.enabledHookRan_) {
        c.enabledHookRan_ = shouldRun;
        if (shouldRun)
            c.onEnable();
        else
            c.onDisable();
    }
}

void World::refreshActivity(GameObject& root) {
    // First settle every flag in the subtree, then run the hooks, re-checking each component's
    // state as we go: a hook may change the hierarchy again, and the last state wins.
    // The lists are members, so that switching objects on and off in play allocates nothing once
    // they have grown. The walk runs no hook, so its stack is always empty between calls; a hook
    // may come back here, so this call's changes are the entries from `first` on, read by index
    // (the nested call appends behind them and cuts the list back before it returns).
    const std::size_t first = activityChanged_.size();
    activityStack_.push_back(&root.transform_);
    while (!activityStack_.empty()) {
        Transform* t = activityStack_.back();
        activityStack_.pop_back();
        GameObject& o = t->gameObject();
        const bool parentActive = !t->parent_ || t->parent_->gameObject().activeInHierarchy_;
        const bool now = o.activeSelf_ && parentActive;
        if (now != o.activeInHierarchy_) {
            o.activeInHierarchy_ = now;
            activityChanged_.push_back(&o);
        } else if (&o != &root) {
            continue;  // unchanged below here
        }
        for (Transform* child : t->children_) activityStack_.push_back(child);
    }
    const std::size_t last = activityChanged_.size();
    for (std::size_t k = first; k < last; ++k) {
        GameObject* o = activityChanged_[k];
        if (!o->activeInHierarchy_)
            for (const auto& c : o->components_) stopRoutines(*c);
        for (std::size_t i = 0; i < o->components_.size(); ++i) syncEnabled(*o->components_[i]);
    }
    activityChanged_.resize(first);
}

GameObject* World::find(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->name_ == name) return o.get();
    return nullptr;
}

Camera* World::mainCamera() {
    if (Camera* c = mainCamera_.get(); c && c->gameObject().activeInHierarchy()) return c;
    mainCamera_.reset();
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->tag_ == "MainCamera")
            if (Camera* c = o->getComponent<Camera>()) {
                mainCamera_ = c;
                return c;
            }
    return nullptr;
}

void World::destroy(GameObject& object) {
    if (object.destroyRequested_) return;
    std::vector<Transform*> stack{&object.transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().destroyRequested_ = true;
        for (Transform* child : t->children_) stack.push_back(child);
    }
    destroyPending_ = true;
    if (!inFrame_) removeDestroyed();
}

void World::removeDestroyed() {
    if (!destroyPending_) return;
    destroyPending_ = false;
    // Hooks first, while every object of the batch still exists.
    std::vector<GameObject*> doomed;
    for (const auto& o : objects_)
        if (o->destroyRequested_) doomed.push_back(o.get());
    for (GameObject* o : doomed) {
        for (const auto& c : o->components_) {
            stopRoutines(*c);
            cancelInvokes(*c);
            if (c->enabledHookRan_) {
                c->enabledHookRan_ = false;
                c->onDisable();
            }
            if (c->created_) c->onDestroy();
        }
    }
    // Then unlink them and drop every list entry that points into them.
    auto isDoomed = [](Component* c) { return c && c->owner_->destroyRequested_; };
    std::erase_if(physicsHooks_, isDoomed);
    std::erase_if(frameHooks_, isDoomed);
    std::erase_if(guiHooks_, isDoomed);
    std::erase_if(pendingStart_, isDoomed);
    std::erase_if(pendingCreate_, isDoomed);
    for (GameObject* o : doomed) {
        Transform& t = o->transform_;
        if (t.parent_ && !t.parent_->gameObject().destroyRequested_) t.detachFromParent();
        registry_.release(o->id_);
    }
    compactRoutines();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested_; });
    if (destroyPending_) removeDestroyed();  // a destroy hook destroyed more
}

void World::destroyAllNow() {
    for (const auto& o : objects_) o->destroyRequested_ = true;
    destroyPending_ = !objects_.empty();
    removeDestroyed();
}

// --- scenes -------------------------------------------------------------------------------------

void World::addScene(std::string name, SceneBuilder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
}

void World::loadScene(const std::string& name) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return loadScene(static_cast<int>(i));
    log_.warn("no scene named \"" + name + "\"");
}

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        log_.warn("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildIndex;
    if (!inFrame_) loadPendingScene();
}

void World::loadPendingScene() {
    if (pendingScene_ < 0) return;
    const int index = pendingScene_;
    pendingScene_ = -1;
    tweens_->clear();
    destroyAllNow();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
    physics_->clear();
    physicsAccumulator_ = 0;
    time_.sinceSceneLoad_ = 0;
    // Whatever held game time still (a prompt, an advert card, the pause screen) went with the old
    // scene and can no longer give it back: a new scene starts at normal speed.
    time_.setTimeScale(1);
    sceneIndex_ = index;
    sceneName_ = scenes_[static_cast<std::size_t>(index)].name;
    beginBuild();
    scenes_[static_cast<std::size_t>(index)].builder(*this);
    endBuild();
    if (onSceneLoaded) onSceneLoaded(sceneName_);
}

void World::pause(bool paused) {
    if (onPause) onPause(paused);
    for (std::size_t i = 0; i < objects_.size(); ++i)
        for (const auto& c : objects_[i]->components_)
            if (c->created_ && !objects_[i]->destroyRequested_) c->onPause(paused);
}

void World::quit() {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        for (const auto& c : objects_[i]->components_)
            if (c->created_) c->onQuit();
}

// --- routines and invocations -------------------------------------------------------------------

void World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.owner_->activeInHierarchy_) {  // an inactive object cannot run routines
        h.destroy();
        return;
    }
    routines_.push_back({&owner, owner.life(), h, WaitKind::None, 0, time_.frameCount(), physicsStepCount_, false});
    // Runs at once up to its first wait.
    const std::size_t index = routines_.size() - 1;
    const int outer = resumingRoutine_;
    resumingRoutine_ = static_cast<int>(index);
    h.resume();
    resumingRoutine_ = outer;
    RoutineRecord& r = routines_[index];
    if (r.dead || h.done()) {
        r.dead = true;
        h.destroy();
        r.handle = {};
        return;
    }
    const WaitRequest w = h.promise().wait;
    r.kind = w.kind;
    r.resumeAt = (w.kind == WaitKind::RealSeconds ? time_.realTime() : time_.scaledTime()) + w.seconds;
    r.afterFrame = time_.frameCount();
    r.afterStep = physicsStepCount_;
}

void World::resumeRoutines(WaitKind step) {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineRecord* r = &routines_[i];
        if (r->dead || !r->ownerLife.alive()) continue;
        bool ready = false;
        if (step == WaitKind::PhysicsStep) {
            ready = r->kind == WaitKind::PhysicsStep && physicsStepCount_ > r->afterStep;
        } else {
            switch (r->kind) {
                case WaitKind::Frame: ready = time_.frameCount() > r->afterFrame; break;
                case WaitKind::ScaledSeconds: ready = time_.scaledTime() >= r->resumeAt - kTimeEpsilon; break;
                case WaitKind::RealSeconds: ready = time_.realTime() >= r->resumeAt - kTimeEpsilon; break;
                default: break;
            }
        }
        if (!ready) continue;
        Routine::Handle h = r->handle;
        const int outer = resumingRoutine_;
        resumingRoutine_ = static_cast<int>(i);
        h.resume();  // may start routines (routines_ may grow and move)
        resumingRoutine_ = outer;
        r = &routines_[i];
        if (r->dead || h.done()) {
            r->dead = true;
            h.destroy();
            r->handle = {};
            continue;
        }
        const WaitRequest w = h.promise().wait;
        r->kind = w.kind;
        r->resumeAt = (w.kind == WaitKind::RealSeconds ? time_.realTime() : time_.scaledTime()) + w.seconds;
        r->afterFrame = time_.frameCount();
        r->afterStep = physicsStepCount_;
    }
    compactRoutines();
}

void World::stopRoutines(const Component& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = routines_[i];
        if (r.owner != &owner || r.dead) continue;
        r.dead = true;
        // A routine that is running right now is destroyed once it suspends (see resume sites).
        if (static_cast<int>(i) != resumingRoutine_ && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void World::compactRoutines() {
    if (resumingRoutine_ >= 0) return;  // indices are in use up the stack
    for (auto& r : routines_)
        if (!r.dead && !r.ownerLife.alive()) {
            r.dead = true;
            if (r.handle) r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const RoutineRecord& r) { return r.dead; });
}

void World::addInvoke(Component& owner, Callback<void()> fn, float delay, float interval, bool repeating) {
    invokes_.push_back({&owner, owner.life(), std::move(fn), time_.scaledTime() + delay, interval, repeating, false});
}

void World::cancelInvokes(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.owner == &owner) inv.dead = true;
}

void World::runInvokes() {
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead || !invokes_[i].ownerLife.alive()) {
            invokes_[i].dead = true;
            continue;
        }
        if (time_.scaledTime() < invokes_[i].due - kTimeEpsilon) continue;
        // The call may add invocations, which moves the vector: take what we need first.
        if (invokes_[i].repeating) {
            invokes_[i].due += std::max(invokes_[i].interval, 1e-4f);
            Callback<void()> fn = invokes_[i].fn;
            fn();
        } else {
            invokes_[i].dead = true;
            Callback<void()> fn = std::move(invokes_[i].fn);
            fn();
        }
    }
    std::erase_if(invokes_, [](const InvokeRecord& inv) { return inv.dead; });
}

int World::routineCount() const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                          [](const RoutineRecord& r) { return !r.dead && r.ownerLife.alive(); }));
}

int World::invokeCount() const {
    return static_cast<int>(std::count_if(invokes_.begin(), invokes_.end(),
                                          [](const InvokeRecord& i) { return !i.dead && i.ownerLife.alive(); }));
}

}  // namespace engine
