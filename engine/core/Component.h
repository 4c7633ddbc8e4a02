#pragma once
// Base of everything attached to a scene object. The World calls the hooks below; the order of
// one frame is written down once, in World::frame().
#include <type_traits>

#include "engine/core/Callback.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider2D;
class Routine;
class Component;

/// Names a component class without the compiler's run-time type information (the page is built
/// without it): one node per class, linked to its parent class's node (Component's has none).
struct ComponentKindNode {
    const ComponentKindNode* parent;
};
using ComponentKind = const ComponentKindNode*;

namespace component_detail {
// A component class that others derive from names itself and its parent class:
//     using ComponentSelf = Renderer;
//     using ComponentParent = Component;
// and so must each class deriving from it (checked here), so that getComponent<Renderer> finds
// a SpriteRenderer. Every other class counts as a direct child of Component.
template <class T, class = void>
struct Parent {
    using type = Component;
};
template <class T>
struct Parent<T, std::void_t<typename T::ComponentSelf>> {
    static_assert(std::is_same_v<typename T::ComponentSelf, T>,
                  "a class deriving from a component class that names its parent must name its own");
    using type = typename T::ComponentParent;
};
template <class T>
struct Tag;
template <class T>
constexpr ComponentKind parentKind() {
    if constexpr (std::is_same_v<T, Component>)
        return nullptr;
    else
        return &Tag<typename Parent<T>::type>::node;
}
template <class T>
struct Tag {
    static constexpr ComponentKindNode node{parentKind<T>()};
};
}  // namespace component_detail

template <class T>
constexpr ComponentKind kindOf() {
    return &component_detail::Tag<T>::node;
}

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }

    /// The concrete class's kind (see kindOf).
    ComponentKind kind() const { return kind_; }
    /// True when this component is a T, or of a class derived from T.
    template <class T>
    bool is() const {
        if constexpr (std::is_final_v<T>) {
            return kind_ == kindOf<T>();
        } else {
            for (ComponentKind k = kind_; k; k = k->parent)
                if (k == kindOf<T>()) return true;
            return false;
        }
    }
    Transform& transform() const;
    World& world() const;
    Life life() const;

    /// Disabled components get no enable, first-frame, per-step, per-frame or GUI hooks.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled, and its object active in the scene (defined with GameObject: asked of every
    /// hooked component each frame, it stays inline).
    inline bool isActiveAndEnabled() const;

    // Timed routines and invocations belong to this component: stopAllRoutines / cancelInvokes
    // end them, and so does deactivating the object (routines) or destroying it (both).
    void startRoutine(Routine routine);
    void stopAllRoutines();
    /// Runs fn once after delay seconds of scaled time.
    void invoke(Callback<void()> fn, float delaySeconds);
    /// Runs fn after delay seconds, then every interval seconds, until cancelled.
    void invokeRepeating(Callback<void()> fn, float delaySeconds, float intervalSeconds);
    void cancelInvokes();

    // Hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerBegin(Collider2D& /*other*/) {}
    virtual void onFrame() {}
    virtual void onGui() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onPause(bool /*paused*/) {}
    virtual void onQuit() {}

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // creation hook has run
    bool started_ = false;  // first-frame hook has run
    bool enabledHookRan_ = false;  // between an enable hook and its matching disable hook
    unsigned hooks_ = 0;    // which per-frame hooks the concrete type overrides
    ComponentKind kind_ = kindOf<Component>();  // set by GameObject::addComponent
};

/// Bits of Component::hooks_: the frame loop keeps one list per bit, so a component that does not
/// override a per-frame hook costs nothing in it.
enum HookBits : unsigned { kHookPhysicsStep = 1, kHookFrame = 2, kHookGui = 4 };

template <class T>
constexpr unsigned hookMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::onGui), void (Component::*)()>) m |= kHookGui;
    return m;
}

}  // namespace engine
