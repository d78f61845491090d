#pragma once
// The hook mini-game: a bent wire track stands in the middle of the screen
// with rings (donuts) threaded on it. Dragging a finger around the track
// turns it about its centre; the rings slide along the wire under gravity,
// and one that runs off the open tip falls into the bowl (the goal zone, on
// the "HitBox" layer) and scores. A ring that lies on the table (the
// "Floor" layer) for two seconds, or falls out of the level, is lost. The
// level is won when targetRingCount rings have scored, and lost once too
// few are left to get there.
//
// The stage prefab (resources/HookGame/Stage) holds what every level shares:
// the camera with its PhysicsRaycaster, the light, the table and the bowl,
// the track's Rail body and the ring root, the touch zone whose EventTrigger
// wires BeginDrag, Drag, EndDrag, PointerEnter and PointerExit to the game,
// and the confetti. A level sets the game's segments (pieces, lengths and
// ring places), targetRingCount and where the bowl stands.
//
// Registered names: "HookGame.Game", "HookGame.GameItem", "HookGame.Ring",
// "HookGame.Rail", "HookGame.RailSegment", "HookGame.StraightRailSegment",
// "HookGame.CurveRailSegment", "HookGame.Solver"; the solver plays levels
// named "Hook_<n>". Main thread only.

#include "src/games/HookGame/game.h"
#include "src/games/HookGame/game_item.h"
#include "src/games/HookGame/ring.h"
#include "src/games/HookGame/solver.h"
