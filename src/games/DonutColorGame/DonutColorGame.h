#pragma once
// The donut-colour mini-game: a sorting puzzle. Pegs stand in rows, each
// with a stack of at most four coloured donuts; a tap on a peg lifts its top
// donut and the next tap drops it on a peg. The level is won when every peg
// holding donuts holds one colour and as many pegs hold donuts as the level
// has colours. There is no loss and no move limit.
//
//   Game       the mini-game ("DonutColorGame.Game"): taps, lift and drop, the win
//   BobItem    a peg ("DonutColorGame.BobItem"), its click wired to OnClickMe
//   DonutItem  a donut ("DonutColorGame.DonutItem") with its colour and shape mark
//   Board      the rules as plain data and the solver's breadth-first search
//   Solver     plays a level with taps (registered for "DonutColor" levels)
//
// Levels are the scenes DonutColor_1, DonutColor_2, ... over the stage
// prefab resources/DonutColorGame/Stage; pegs, donuts, materials and
// effects live beside it. A lift plays SFX_DONUT_UP_1, a drop
// SFX_DONUT_DOWN_1, a gathered colour and each peg of the win sequence
// SFX_COLLECT_ITEM_1..4, through the SoundSystem when there is one. Main
// thread only.

#include "src/games/DonutColorGame/bob_item.h"
#include "src/games/DonutColorGame/donut_item.h"
#include "src/games/DonutColorGame/game.h"
#include "src/games/DonutColorGame/rules.h"
#include "src/games/DonutColorGame/solver.h"
