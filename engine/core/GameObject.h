#pragma once
// A scene object: a name, a tag, an active flag, one transform and a list of components.
// Objects are created and owned by the World; refer to them across frames through Ref<GameObject>.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject {
public:
    GameObject(World& world, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return world_; }
    ObjectId id() const { return id_; }
    Life life() const;
    GameObject& gameObject() { return *this; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when the object and all its parents are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Enable and disable hooks run for the subtree whose effective state changes; deactivating
    /// stops the timed routines of the objects that go inactive.
    void setActive(bool active);

    /// Adds a component; its creation and enable hooks run at once when the object is active in
    /// the scene, or when it first becomes so (after a template or scene has been fully built).
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        c.kind_ = kindOf<T>();
        attach(std::move(owned), hookMaskOf<T>());
        return c;
    }
    /// The first component of type T (or derived from it) on this object, or nullptr.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (c->template is<T>()) return static_cast<T*>(c.get());
        return nullptr;
    }
    /// Like getComponent, searching this object then its descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    friend class Transform;
    void attach(std::unique_ptr<Component> c, unsigned hooks);

    World& world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // kept by World::refreshActivity
    bool destroyRequested_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

}  // namespace engine
