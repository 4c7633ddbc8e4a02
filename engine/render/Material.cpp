/*
 * Keeps named values in a flat list: both setters go through findOrAdd and both getters through
 * find, which scan it from the front.
 */
#include "engine/render/Material.h"

namespace engine {

// The owner and world of the assigned-to material stay, so a renderer's own instance remains tied
// to its renderer.
Material& Material::operator=(const Material& other) {
    name_ = other.name_;
    properties_ = other.properties_;
    return *this;
}

const Material::Property* Material::find(std::string_view property) const {
    for (const Property& p : properties_)
        if (p.name == property) return &p;
    return nullptr;
}

Material::Property& Material::findOrAdd(std::string_view property) {
    for (Property& p : properties_)
        if (p.name == property) return p;
    // Growing the list can move its entries, so pointers and references taken from it earlier must
    // not be used after this.
    Property& p = properties_.emplace_back();
    p.name = property;
    return p;
}

void Material::setColor(std::string_view property, Color value) {
    Property& p = findOrAdd(property);
    // The kind decides which of the two value fields counts; the number in the other field stays
    // but is not read.
    p.kind = Kind::Color;
    p.color = value;
}

void Material::setFloat(std::string_view property, float value) {
    Property& p = findOrAdd(property);
    p.kind = Kind::Float;
    p.value = value;
}

Color Material::getColor(std::string_view property, Color fallback) const {
    const Property* p = find(property);
    return p && p->kind == Kind::Color ? p->color : fallback;
}

float Material::getFloat(std::string_view property, float fallback) const {
    const Property* p = find(property);
    return p && p->kind == Kind::Float ? p->value : fallback;
}

}  // namespace engine
