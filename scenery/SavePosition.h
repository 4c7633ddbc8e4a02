#pragma once
// Returns an object to a remembered local position whenever it is enabled. The first call
// remembers the position; a position of exactly zero counts as "nothing remembered yet".
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class SavePosition : public engine::Component {
public:
    /// The remembered local position; zero (nothing remembered) unless the scene sets it.
    engine::Vec3 pos;

    /// Remembers the local position while pos is zero, else puts the object back at pos. Runs at
    /// creation, on every enable and at the first frame.
    void UpdatePos();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
};
