#pragma once
// The shake-down game: candies sit in a jar; dragging a finger over the play
// area tilts the jar in the direction of the finger's motion, and under a
// weak gravity the candies slide out of its mouth. Each candy that falls out
// of the play area (below world y = -10) scores one; when the finger lets go
// the jar swings back upright by itself. The level is won when CompleteScore
// candies are out; there is no losing condition.
//
//   Game       the mini-game ("ShakeDownGame.Game"): the weak gravity for the
//              run (put back at EndGame), the start on the first touch,
//              scoring and the win
//   GameItem   the item base ("ShakeDownGame.GameItem"); adds nothing
//   JarItem    the jar ("ShakeDownGame.JarItem"): tilts with the drags of a
//              drag surface, returns upright while not dragged
//   CandyItem  a candy ("ShakeDownGame.CandyItem"): scores once when it
//              leaves the play area
//   Solver     a tilting policy that reads where the candies are and pours
//              them out with drags (registered for "ShakeDown" levels)
//
// A level scene holds an instance of the stage prefab ShakeDownGame/Stage
// (camera with its raycaster, light, backdrop, stand, drag surface wired to
// the jar, the game, confetti), a jar prefab from ShakeDownGame/Jars and the
// candies placed inside it; the game finds the jar and the candies at begin
// (autoAddSceneItems). Sounds go through the SoundSystem when there is one.
// Log lines start with "ShakeDown: ". Main thread only.

#include "src/games/ShakeDownGame/candy_item.h"
#include "src/games/ShakeDownGame/game.h"
#include "src/games/ShakeDownGame/jar_item.h"
#include "src/games/ShakeDownGame/solver.h"
