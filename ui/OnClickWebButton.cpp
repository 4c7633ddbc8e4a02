/*
 * Copies the three store addresses from Links at construction, so they can be changed per button
 * before a click. onStart attaches the click, and OnClicked reads the flags only then.
 */
#include "ui/OnClickWebButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "services/Links.h"

OnClickWebButton::OnClickWebButton()
    : urlAppleStore(Links::AppleStorePage),
      urlGoogleStore(Links::GoogleStorePage),
      urlAmazonStore(Links::AmazonStorePage) {}

void OnClickWebButton::onStart() {
    engine::Button* button = gameObject().getComponent<engine::Button>();
    if (!button) return;
    // The button keeps the listener, so it holds a Ref and does nothing once this component is
    // gone.
    const engine::Ref<OnClickWebButton> self(this);
    button->onClick.addListener([self] {
        if (self) self->OnClicked();
    });
}

void OnClickWebButton::OnClicked() {
    if (isAppleStore)
        Links::Open(world(), urlAppleStore);
    else if (isGoogleStore)
        Links::Open(world(), urlGoogleStore);
    else if (isAmazonStore)
        Links::Open(world(), urlAmazonStore);
    else
        Links::Open(world(), urlAppleStore);
}
