#pragma once
// --dump-level N: level N's parameters and the layout of one set-up, as one JSON object.
//
// The set-up is the game's own: a throwaway world builds the game scene on an in-memory store
// (holding N as the last level played and F failures in a row, as the game screen would leave
// it) and runs GameManager::CreateGame(N) once, without running a frame. The player's stored
// progress is neither read nor written, whatever N is.
//
// Fields: level, rotateDelay, rotateLoopType, rotateEaseType (index) and ease (its name),
// numberDotsOnCircle, sizeRayonRation, positionTouchBorder, rotateAxisZ (+1 odd, -1 even),
// squares in placement order, each {theta, factor, x, y, dark} with x, y in the ring's own frame
// at scale 1, and darkCount.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

/// The JSON text, newline included; nullopt with error set when the scene could not be set up.
/// seed, when given, seeds the dark-square shuffle (and the shared random generator).
std::optional<std::string> DumpLevel(int level, int failures, std::optional<std::uint64_t> seed, std::string& error);

}  // namespace app
