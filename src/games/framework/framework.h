#pragma once
// The mini-game framework: the bases every mini-game and its items derive
// from, the object pools, and the solver registry of the autoplay bot.
//
// Life of a level's game: the engine's start step sets IDLE; the game view
// finds the one BaseGame of the level scene and calls BeginGame (RUNNING);
// while RUNNING the engine's per-frame, physics-step and late calls reach
// UpdateGame, FixedUpdateGame and LateUpdateGame, and Game<P, C> passes them
// on to its items; the game ends once through SetWin or SetLose, which the
// game view reads each frame through HasEnd and HasWon; before the level
// scene is unloaded the game view calls EndGame. Items join with AddObject
// (or automatically at BeginGame), leave with Delete, and are removed at the
// next game update. Score increments go out on each mini-game's own integer
// channel (its ScoreEvent), which the game view follows while the game is
// current. What a game changes in the world for its run (gravity, layer
// collisions, the fixed step, its light) goes through worldChanges, which
// Game<P, C>::EndGame restores. Main thread only.
//
// Namespace BaseGame; registered type names "BaseGame.BaseGame" and
// "BaseGame.BaseGameItem" (concrete games register with DescribeGame).

#include "src/games/framework/base_game.h"
#include "src/games/framework/game.h"
#include "src/games/framework/pool.h"
#include "src/games/framework/solver.h"
#include "src/games/framework/timing_window.h"
#include "src/games/framework/world_changes.h"
