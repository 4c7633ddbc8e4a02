#pragma once
// Named colour and float properties read by the drawing code (the scenery's gradient uses
// "_Color", "_Color2", "_Angle", "_Offset", "_UVXOffset", "_UVYOffset"). A handful of entries in a
// flat list: setting a property that exists already allocates nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class World;

class Material {
public:
    enum class Kind { Color, Float };
    struct Property {
        std::string name;
        Kind kind = Kind::Float;
        Color color;
        float value = 0;
    };

    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}
    /// A copy carries the name and the properties, not the owner.
    Material(const Material& other) : name_(other.name_), properties_(other.properties_) {}
    Material& operator=(const Material& other);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    /// Writing a property of the other kind under the same name turns it into this kind.
    void setColor(std::string_view property, Color value);
    void setFloat(std::string_view property, float value);
    /// A missing property (or one of the other kind) reads as `fallback`.
    Color getColor(std::string_view property, Color fallback = {}) const;
    float getFloat(std::string_view property, float fallback = 0) const;
    bool hasProperty(std::string_view property) const { return find(property) != nullptr; }
    const std::vector<Property>& properties() const { return properties_; }

    /// The scene object whose renderer owns this instance (tweens of the material end with it) and
    /// its world; empty and null for a material no renderer owns.
    Life owner() const { return owner_; }
    World* world() const { return world_; }

private:
    friend class Renderer;
    const Property* find(std::string_view property) const;
    Property& findOrAdd(std::string_view property);

    std::string name_;
    std::vector<Property> properties_;
    Life owner_;
    World* world_ = nullptr;
};

}  // namespace engine
