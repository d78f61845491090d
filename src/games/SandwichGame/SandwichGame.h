#pragma once
// The sandwich game: a flip puzzle on a square grid seen from above. Each
// occupied cell holds a stack of food slices; a swipe flips a stack upside
// down onto an orthogonal neighbour and the two become one. One stack left
// with bread at both ends wins, after the duck came to eat it.
//
//   Game    the mini-game ("SandwichGame.Game"): grid, opening drop, flip
//           state machine, end test and win sequence
//   Stack   a stack of slices on a cell ("SandwichGame.Stack"), made by the game
//   Slice   a slice on a template ("SandwichGame.Slice"): bread is a cap
//   Curve   a key-framed profile (the refused-flip wobble)
//   Board   the solver's model of a level and its breadth-first search
//   Solver  plays a level with swipes (registered for "Sandwich" levels)
//
// Levels are the scenes Sandwich_1, Sandwich_2, ...: each one instance of
// the stage prefab (resources/SandwichGame/Stage: camera, light, table,
// board, touch surface, duck and game) whose overrides size the camera and
// board, add the board's plates (SandwichGame/Plate) and set the starting
// cells. Slice templates, materials and the duck live under
// resources/SandwichGame/ too. The game plays
// SFX_IMPACT_SOFT_1 when a stack lands and a random SFX_WHOOP_SMALL_1..4
// when a flip lifts off, through the SoundSystem when there is one. It
// reports no score. Main thread only.

#include "src/games/SandwichGame/board.h"
#include "src/games/SandwichGame/curve.h"
#include "src/games/SandwichGame/game.h"
#include "src/games/SandwichGame/slice.h"
#include "src/games/SandwichGame/solver.h"
#include "src/games/SandwichGame/stack.h"
