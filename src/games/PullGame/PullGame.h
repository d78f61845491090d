#pragma once
// The pull mini-game: a pull-the-pin physics puzzle in a side view. Candies
// rest in compartments held shut by sticks; the player drags a stick towards
// +x to pull it out, and the candies fall under a strong gravity into the
// goal (an object whose name contains "end"). Only coloured candies may
// score: in the NORMAL variant a coloured candy colours every grey one it
// touches and a grey candy in the goal loses; in the COLOR variant candies of
// different colour classes mix on contact and only fully mixed ones
// (ColorID >= colorCombine) may reach the goal. A bomb that touches a candy
// explodes and loses the level; a candy in a "lose" trigger loses it too.
// The level is won when CompleteScore candies have scored.
//
// The stage prefab (resources/PullGame/Stage) holds what every level shares:
// camera, light, backdrop, the goal jar with its "End" floor, the lose zone
// under it, and the game. A level is one instance of the stage with its
// compartments (resources/PullGame/Wall), sticks (Stick), candy boxes (Box)
// and bombs (Bomb) added under its "Level" node; a level may also lay a rail
// chute with a BoxHelper (pieces RailStraight, RailCurve, caps RailCap).
//
// Registered names: "PullGame.Game", "PullGame.GameItem",
// "PullGame.CandyBoxItem", "PullGame.CandyItem", "PullGame.StickItem",
// "PullGame.BombItem", "PullGame.RailSegment", "PullGame.StraightRailSegment",
// "PullGame.CurveRailSegment", "PullGame.Rail", "PullGame.BoxHelper",
// "PullGame.Solver"; the solver plays levels named "Pull_<n>". Main thread
// only.

#include "src/games/PullGame/bomb_item.h"
#include "src/games/PullGame/box_helper.h"
#include "src/games/PullGame/candy_box_item.h"
#include "src/games/PullGame/candy_item.h"
#include "src/games/PullGame/game.h"
#include "src/games/PullGame/game_item.h"
#include "src/games/PullGame/rehearsal.h"
#include "src/games/PullGame/solver.h"
#include "src/games/PullGame/stick_item.h"
