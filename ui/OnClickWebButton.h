#pragma once
// A button that opens a store page. At the first frame it attaches its click action to the button
// on its own object. The first flag set wins, Apple before Google before Amazon; with none set the
// Apple link opens.
#include <string>

#include "engine/core/Component.h"

class OnClickWebButton : public engine::Component {
public:
    bool isAppleStore = false;
    bool isGoogleStore = false;
    bool isAmazonStore = false;
    std::string urlAppleStore;
    std::string urlGoogleStore;
    std::string urlAmazonStore;

    OnClickWebButton();

    /// The click action: opens the selected link, unchanged even when empty.
    void OnClicked();

    void onStart() override;
};
