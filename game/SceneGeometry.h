#pragma once
// The geometry the game's scene is built on, in world units at scale 1 and seconds: the scene is
// built to it, the artwork drawn to it, the built-in player forecasts with it, and the game's
// components take it as their defaults. The ring's pivot is at the origin, its squares up to 10
// units out; lower z is nearer the camera.
#include "engine/core/Math.h"

namespace SceneGeometry {

/// The runner's local Y when it rests on the floor, and the outer edge of the floor line under
/// its feet.
inline constexpr float kFloorRadius = 4.19f;
/// Side of a square's light face, and of the box collider both faces are drawn for.
inline constexpr float kSquareSize = 1.4f;
/// Length of a link line's sprite at X scale 1. ActivateLine sets that scale to 50 per unit of
/// the square's distance from the centre, so a line of this length reaches the centre exactly.
inline constexpr float kLinkLength = 1.0f / 50.0f;
/// The camera's orthographic size on a 9:16 screen: half of its 40 units of view height (the
/// ring, the interface strip and the hills). On other screens it grows to show at least this
/// and kViewHalfWidth (engine::Camera::sizeToShow); on 9:16 both hold at once.
inline constexpr float kCameraSize = 20;
/// Half the ring's full width as the camera must show it: the outermost square's far edge
/// (10.7 units out) plus a margin.
inline constexpr float kViewHalfWidth = 11.25f;
/// The camera looks down +z from here.
inline constexpr engine::Vec3 kCameraPosition{0, 0, -10};
/// One lap: the runner's pivot turns once round at a steady speed, then the next lap goes the
/// other way.
inline constexpr float kLapSeconds = 5;

}  // namespace SceneGeometry
