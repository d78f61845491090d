#pragma once
// The punch-fruit game: a timing game. A gauge's needle sweeps over a
// perfect window; a tap while it is inside scores one and winds the boxing
// hand on, a tap outside fails (the gauge flashes, the camera shakes, taps
// are locked for half a second). At CompleteScore the hand swings back,
// punches the fruit pile, the fruits burst apart and the level is won.
// There is no loss.
//
//   Game      the mini-game ("PunchFruitGame.Game"): the tap, the fail lock,
//             the hand's turns and the win sequence
//   GameItem  the item base ("PunchFruitGame.GameItem")
//   TimeItem  the gauge's item ("PunchFruitGame.TimeItem"): the animation
//             events OnPerfectOn / OnPerfectOff set the game's isPerfect
//   FoodItem  marks a fruit ("PunchFruitGame.FoodItem")
//   Solver    taps when the gauge will be inside its window one frame
//             ahead (registered for "PunchFruit" levels)
//
// A level scene is an instance of the stage prefab PunchFruitGame/Stage
// (camera with its CameraShake and PhysicsRaycaster, light, table, hand,
// gauge, the full-screen tap surface wired to Game.OnClickDone, confetti)
// with its own gauge controller, animator speed, fruit pile and
// CompleteScore. Log lines start with "PunchFruitGame: ". Main thread only.

#include "src/games/PunchFruitGame/game.h"
#include "src/games/PunchFruitGame/solver.h"
#include "src/games/PunchFruitGame/time_item.h"
