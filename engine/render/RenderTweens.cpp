/*
 * Builds tweens on render state. For renderers and cameras the manager gets the address of the
 * field itself, while a material property goes through a getter and a setter, because its place in
 * memory can change. The target's address is the key, and the life passed along belongs to the
 * object that owns the target.
 */
#include "engine/render/RenderTweens.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Returns where the property sits in the list, adding or converting it at once, even if the tween
// itself starts later. A float property asked for as a colour therefore stops reading as a float
// right away.
std::size_t propertyIndex(Material& material, const std::string& property, bool isColor) {
    const Material::Kind kind = isColor ? Material::Kind::Color : Material::Kind::Float;
    const auto& props = material.properties();
    for (std::size_t i = 0; i < props.size(); ++i)
        if (props[i].name == property && props[i].kind == kind) return i;
    // Missing, or of the other kind: it starts from the reading of a missing property.
    if (isColor)
        material.setColor(property, material.getColor(property));
    else
        material.setFloat(property, material.getFloat(property));
    // props refers to the material's live list, so this second search also sees an entry that was
    // just appended.
    for (std::size_t i = 0; i < props.size(); ++i)
        if (props[i].name == property) return i;
    return 0;  // not reached
}

}  // namespace

TweenHandle fadeAlpha(SpriteRenderer& renderer, float alpha, float duration) {
    SpriteRenderer* r = &renderer;
    return renderer.world().tweens().toFloat(r, r->life(), &r->color.a, alpha, duration);
}

TweenHandle colorTo(SpriteRenderer& renderer, Color color, float duration) {
    SpriteRenderer* r = &renderer;
    return renderer.world().tweens().toColor(r, r->life(), &r->color, color, duration);
}

TweenHandle backgroundColorTo(Camera& camera, Color color, float duration) {
    Camera* c = &camera;
    return camera.world().tweens().toColor(c, c->life(), &c->backgroundColor, color, duration);
}

TweenHandle orthoSizeTo(Camera& camera, float size, float duration) {
    Camera* c = &camera;
    return camera.world().tweens().toFloat(c, c->life(), &c->orthographicSize, size, duration);
}

TweenHandle materialColorTo(Material& material, const std::string& property, Color color, float duration) {
    // The world is set when a renderer makes its own instance, so a standalone or shared material
    // ends here.
    if (!material.world()) return {};
    return materialColorTo(material.world()->tweens(), material, property, color, duration);
}

TweenHandle materialFloatTo(Material& material, const std::string& property, float value, float duration) {
    if (!material.world()) return {};
    return materialFloatTo(material.world()->tweens(), material, property, value, duration);
}

TweenHandle materialColorTo(TweenManager& tweens, Material& material, const std::string& property, Color color,
                            float duration) {
    Material* m = &material;
    const std::size_t i = propertyIndex(material, property, true);
    // The lambdas keep an index instead of a pointer to the property, since adding properties can
    // reallocate the list. New ones go to the end, so the index stays right unless another
    // material is assigned over this one. They also hold a bare pointer, so the material must
    // outlive the tween. Writing through setColor finds the existing entry by name and makes it a
    // colour again if something had changed its kind.
    return tweens.toColor(
        m, m->owner(), [m, i] { return m->properties()[i].color; },
        [m, i](Color c) { m->setColor(m->properties()[i].name, c); }, color, duration);
}

TweenHandle materialFloatTo(TweenManager& tweens, Material& material, const std::string& property, float value,
                            float duration) {
    Material* m = &material;
    const std::size_t i = propertyIndex(material, property, false);
    // Works on an index for the same reason as the colour version; a property that was missing
    // starts from 0.
    return tweens.toFloat(
        m, m->owner(), [m, i] { return m->properties()[i].value; },
        [m, i](float v) { m->setFloat(m->properties()[i].name, v); }, value, duration);
}

}  // namespace engine
