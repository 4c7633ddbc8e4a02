#pragma once
// The game's scenes, built in code: "Menu" at build index 0 and "Game" at build index 1.
// The game starts with world.loadScene("Game").
namespace engine {
class World;
}

/// Adds "Menu" (0) and "Game" (1) to the world, in that order.
void RegisterScenes(engine::World& world);
/// Builds every root object of the game scene.
void BuildGameScene(engine::World& world);
