#pragma once
// The fruit-forecast mini-game: fruit and bird droppings fall from a spawn
// line at random places and times (the engine's seeded random, so a seed
// repeats a run); the player drags a basket along a short track, and it
// leans the way it moves. A fruit caught scores one, a dropping caught costs
// one, a dropping that lands anywhere else scores one, a fruit that lands
// elsewhere is lost. The score never falls below zero; the level is won as
// soon as it reaches CompleteScore. There is no loss.
//
// The stage prefab (resources/FruitForecastGame/Stage) holds what every
// level shares: the camera, the light, the ground, the basket on its track
// (its catch trigger and solid walls), the spawn line, a full-screen drag
// surface the camera's PhysicsRaycaster hits (its EventTrigger wires
// PointerDown, Drag, PointerUp and PointerExit to the game) and the
// confetti. The falling items are prefabs under resources/FruitForecastGame/
// listed in the game's listDrop; a level scene is one instance of the stage
// whose overrides set the templates, the track, the timing and the target.
//
// Registered names: "FruitForcecastGame.Game", "FruitForcecastGame.GameItem",
// "FruitForcecastGame.DropItem", "FruitForcecastGame.Solver"; the solver
// plays levels named "FruitForecast_<n>". Main thread only.

#include "src/games/FruitForecastGame/drop_item.h"
#include "src/games/FruitForecastGame/game.h"
#include "src/games/FruitForecastGame/game_item.h"
#include "src/games/FruitForecastGame/solver.h"
