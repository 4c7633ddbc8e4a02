#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

Affine2 flipToPixels(int height) { return {1, 0, 0, -1, 0, static_cast<float>(height), 0, 1}; }

Affine2 cameraToPixels(const Camera& camera, Vec2 half, int width, int height) {
    const Vec3 eye = camera.transform().position();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Affine2 toPixels = Affine2::trs({w / 2, h / 2, 0}, 0, {w / (2 * half.x), h / (2 * half.y), 1});
    const Affine2 unturn = Affine2::trs({0, 0, 0}, -camera.transform().rotation(), {1, 1, 1});
    const Affine2 fromEye = Affine2::trs({-eye.x, -eye.y, 0}, 0, {1, 1, 1});
    return flipToPixels(height) * toPixels * unturn * fromEye;
}

}  // namespace

void DrawList::build(World& world, int width, int height) {
    items_.clear();
    gui_.clear();
    screenToPixels_ = flipToPixels(height);
    Camera* camera = world.mainCamera();
    background_ = camera ? camera->backgroundColor.withAlpha(1) : Color::black();
    hasCamera_ = false;
    if (camera && width > 0 && height > 0) {
        const Vec2 half = camera->halfExtents(width, height);
        if (half.x > 0 && half.y > 0 && std::isfinite(half.x) && std::isfinite(half.y)) {
            hasCamera_ = true;
            worldToPixels_ = cameraToPixels(*camera, half, width, height);
        }
    }

    if (hasCamera_) {
        std::size_t sequence = 0;
        for (const auto& object : world.objects()) {
            if (!object->activeInHierarchy() || object->destroyRequested()) continue;
            const float z = object->transform().position().z;
            for (const auto& component : object->components()) {
                if (!component->enabled()) continue;
                if (auto* s = dynamic_cast<const SpriteRenderer*>(component.get())) {
                    if (s->sprite && s->color.a > 0) items_.push_back({s->sortingOrder, z, sequence++, s, nullptr});
                } else if (auto* p = dynamic_cast<const ParticleSystem*>(component.get())) {
                    if (p->particleCount() > 0) items_.push_back({p->sortingOrder, z, sequence++, nullptr, p});
                }
            }
        }
        std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.z != b.z) return a.z > b.z;  // farther (higher z) first
            return a.sequence < b.sequence;
        });
    }

    for (const GuiQuad& q : world.gui().quads()) gui_.push_back(&q);
    std::stable_sort(gui_.begin(), gui_.end(), [](const GuiQuad* a, const GuiQuad* b) { return a->depth > b->depth; });
}

SpriteRect spriteRect(const Sprite& sprite) {
    const Vec2 size = sprite.worldSize();
    const float x0 = -sprite.pivot.x * size.x, y0 = -sprite.pivot.y * size.y;
    return {x0, y0, x0 + size.x, y0 + size.y};
}

const Material* gradientMaterial(const SpriteRenderer& renderer) {
    const Material* m = renderer.drawMaterial();
    return m && m->hasProperty("_Color") && m->hasProperty("_Color2") ? m : nullptr;
}

std::vector<std::uint8_t> particleDotPixels(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    const float r = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
            pixels[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(r - d, 0.0f, 1.0f) * 255));
        }
    return pixels;
}

}  // namespace engine
