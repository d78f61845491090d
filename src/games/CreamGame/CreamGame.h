#pragma once
// The cream mini-game: a soft-serve machine. While the player holds one of
// the flavour buttons the nozzle lays one dollop of that flavour every
// stepWaiting seconds along a conical spiral, from the wide bottom ring to
// the narrow top. Once every slot is filled (and a button is held again, or
// still), the laid flavours are compared with the level's target pattern,
// the machine clears away, the ice cream spins and the grade counts up in
// steps of two. The level is won when the grade reaches passPercent (0, the
// default, wins every cone); below it the level is lost.
//
// The stage prefab (resources/CreamGame/Stage) holds what every level
// shares: the camera with its PhysicsRaycaster, the light, the table, the
// nozzle, the ice cream (wafer, spiral and dollop parents, its spin
// animator), the flavour buttons (each a ButtomItem with an EventTrigger
// wiring PointerDown to OnTouch and PointerUp and PointerExit to OnOut), the
// target picture, the grade text and the confetti. A level scene overrides
// the target pattern, the number of rings and the buttons it offers.
//
// Registered names: "CreamGame.Game", "CreamGame.GameItem",
// "CreamGame.ButtomItem", "CreamGame.CreamItem", "CreamGame.CreamDisplay",
// "CreamGame.Solver"; the solver plays levels named "Cream_<n>". Main
// thread only.

#include "src/games/CreamGame/buttom_item.h"
#include "src/games/CreamGame/cream_display.h"
#include "src/games/CreamGame/cream_item.h"
#include "src/games/CreamGame/game.h"
#include "src/games/CreamGame/game_item.h"
#include "src/games/CreamGame/grading.h"
#include "src/games/CreamGame/solver.h"
