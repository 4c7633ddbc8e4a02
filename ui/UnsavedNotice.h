#pragma once
// Shows the text label on its own object exactly while the progress store's writes fail, so the
// player knows that quitting now would lose the session's progress.
#include "engine/core/Component.h"

class UnsavedNotice : public engine::Component {
public:
    static constexpr const char* kText = "Progress is not being saved";

    void onCreate() override;
    void onFrame() override;
};
