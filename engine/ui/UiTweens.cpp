/*
 * Each builder passes the component as target key, its life(), and the address of the field to
 * write, so the tween changes the live component directly.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

TweenHandle fadeAlpha(CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return group.world().tweens().toFloat(g, g->life(), &g->alpha, alpha, duration);
}

TweenHandle colorTo(Image& image, Color color, float duration) {
    Image* i = &image;
    return image.world().tweens().toColor(i, i->life(), &i->color, color, duration);
}

}  // namespace engine
