#include "engine/physics/Physics.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

bool takesPart(const Collider2D* c) {
    return c && c->isActiveAndEnabled() && !c->gameObject().destroyRequested();
}

// Rigidbody2D is final: comparing the kind finds it without a walk of base classes per component
// (a dynamic_cast here showed as a fifth of a physics step with some fifty colliders).
bool hasBody(const GameObject& o) {
    for (const auto& c : o.components())
        if (c->kind() == kindOf<Rigidbody2D>()) return c->enabled();
    return false;
}

}  // namespace

void Physics::add(Collider2D& collider) {
    if (collider.serial_ != 0) return;
    collider.serial_ = nextSerial_++;
    colliders_.push_back(&collider);
}

void Physics::remove(Collider2D& collider) {
    if (collider.serial_ == 0) return;
    collider.serial_ = 0;
    if (!stepping_) {
        std::erase(colliders_, &collider);
        return;
    }
    // Lists are being walked: leave holes, closed once the step is over.
    std::replace(colliders_.begin(), colliders_.end(), &collider, static_cast<Collider2D*>(nullptr));
    for (Begun& b : begun_) {
        if (b.a == &collider) b.a = nullptr;
        if (b.b == &collider) b.b = nullptr;
    }
    removedWhileStepping_ = true;
}

void Physics::clear() {
    for (Collider2D* c : colliders_)
        if (c) c->serial_ = 0;
    colliders_.clear();
    entries_.clear();
    previous_.clear();
    current_.clear();
    begun_.clear();
}

int Physics::colliderCount() const {
    return static_cast<int>(std::count_if(colliders_.begin(), colliders_.end(), [](auto* c) { return c; }));
}

bool Physics::overlaps(const Collider2D& a, const Collider2D& b) {
    return engine::overlaps(a.worldShape(), b.worldShape());
}

void Physics::step() {
    stepping_ = true;
    entries_.clear();
    for (Collider2D* c : colliders_)
        if (takesPart(c)) entries_.push_back({c, c->worldShape(), hasBody(c->gameObject())});

    // Bodies are few (the runner) and colliders many (the squares): an entry without a body is
    // tried only against the later entries with one, which visits the pairs in the same order as
    // trying every later entry. The indices fit in a fixed list, so a step allocates nothing; with
    // more bodies than that every pair is tried.
    constexpr std::size_t kListedBodies = 32;
    std::size_t bodies[kListedBodies];
    std::size_t bodyCount = 0;
    bool listed = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].body) continue;
        if (bodyCount == kListedBodies) listed = false;
        else bodies[bodyCount++] = i;
    }

    current_.clear();
    begun_.clear();
    const auto tryPair = [this](const Entry& a, const Entry& b) {
        if (!a.body && !b.body) return;
        if (&a.collider->gameObject() == &b.collider->gameObject()) return;
        if (!engine::overlaps(a.shape, b.shape)) return;
        const Pair pair{a.collider->serial_, b.collider->serial_};
        current_.push_back(pair);
        if (!std::binary_search(previous_.begin(), previous_.end(), pair)) begun_.push_back({a.collider, b.collider});
    };
    std::size_t laterBody = 0;  // the first listed body after entry i
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        while (laterBody < bodyCount && bodies[laterBody] <= i) ++laterBody;
        if (a.body || !listed) {
            for (std::size_t j = i + 1; j < entries_.size(); ++j) tryPair(a, entries_[j]);
        } else {
            for (std::size_t k = laterBody; k < bodyCount; ++k) tryPair(a, entries_[bodies[k]]);
        }
    }
    std::swap(previous_, current_);

    for (std::size_t k = 0; k < begun_.size(); ++k) {
        deliver(k, true);
        deliver(k, false);
    }
    begun_.clear();

    stepping_ = false;
    if (removedWhileStepping_) {
        removedWhileStepping_ = false;
        std::erase(colliders_, nullptr);
    }
}

void Physics::deliver(std::size_t index, bool toSideA) {
    // Re-read the pair before every call: a hook may have removed either collider (then the
    // entry is null and its object may be gone) or switched one off.
    auto sides = [&] {
        const Begun& b = begun_[index];
        return toSideA ? std::pair{b.a, b.b} : std::pair{b.b, b.a};
    };
    if (!takesPart(sides().first)) return;
    GameObject& target = sides().first->gameObject();
    const std::size_t count = target.components().size();  // components added by a hook wait
    for (std::size_t i = 0; i < count; ++i) {
        const auto [self, other] = sides();
        if (!takesPart(self) || !takesPart(other)) return;
        Component& c = *target.components()[i];
        if (c.enabled()) c.onTriggerBegin(*other);
    }
}

}  // namespace engine
