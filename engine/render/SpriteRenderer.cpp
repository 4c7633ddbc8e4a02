/*
 * Makes a renderer's own material on first use and records its owner, which copying a material
 * leaves out.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

Material& Renderer::material() {
    if (!instance_) {
        instance_ = sharedMaterial ? std::make_unique<Material>(*sharedMaterial) : std::make_unique<Material>();
        instance_->owner_ = life();
        instance_->world_ = &world();
    }
    return *instance_;
}

}  // namespace engine
