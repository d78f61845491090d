#pragma once
// The popcorn mini-game: while the player holds the pop control, a popper
// drops popcorn two pieces at a time into a container. Marker lines
// (trigger zones) sit in the container; each lights up while at least one
// piece is inside it. When every line is lit, a check countdown of 3.3 s runs
// on the game's HUD (resource "UI/HUD/PopCorn"); if the lines stay lit the
// level is won, a line going dark cancels the countdown. A piece that falls
// out of the play area (below world y -10) loses the level. There is no
// score.
//
// The stage prefab (resources/PopCornGame/Stage) holds what every level
// shares: camera, light, the popper and its mouth, the pop button (an
// EventTrigger wiring PointerDown and PointerUp to OnClickMe and
// OnClickDone), the confetti and the game. A level scene is one instance of
// the stage whose overrides add its container and its marker lines.
//
// Registered names: "PopCornGame.Game", "PopCornGame.GameItem",
// "PopCornGame.LineItem", "PopCornGame.PopCornItem", "PopCornGame.HUD",
// "PopCornGame.Solver"; the solver plays levels named "PopCorn_<n>". Main
// thread only.

#include "src/games/PopCornGame/game.h"
#include "src/games/PopCornGame/game_item.h"
#include "src/games/PopCornGame/hud.h"
#include "src/games/PopCornGame/line_item.h"
#include "src/games/PopCornGame/popcorn_item.h"
#include "src/games/PopCornGame/solver.h"
