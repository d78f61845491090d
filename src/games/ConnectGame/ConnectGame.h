#pragma once
// The connect game: a tile-matching puzzle on a board of candy tiles. Two
// taps on tiles of the same candy that a path of at most three straight
// segments over empty cells joins clear both, flash the path and score one
// point; the level is won when the score reaches CompleteScore. There is no
// loss and no timer.
//
//   Game       the mini-game ("ConnectGame.Game"): builds the board from
//              listLine, the selection logic, IsCanMerge, scoring and the win
//   GameItem   the item base ("ConnectGame.GameItem")
//   BoardItem  a tile ("ConnectGame.BoardItem"): its candy, its animations
//              ("active", "idle", "disable") and its path effect
//   LineData   one row of the board description
//   Board      candy ids by cell and the path rule (FindPath), shared by the
//              game and the solver
//   Solver     a depth-first search over pair orders, played with taps
//              (registered for "Connect" levels)
//
// A level scene holds one ConnectGame.Game with its listLine and
// CompleteScore, and an instance of the stage prefab ConnectGame/Stage
// (camera with its PhysicsRaycaster, light, tray, board parent, confetti).
// Tiles take their taps through an EventTrigger on the collider inside
// their display, wired to BoardItem.OnClickMe. The tile template, candy
// models, animator controllers and the score channel ConnectGame/ScoreEvent
// live under resources/ConnectGame/. Sounds go through the SoundSystem when
// there is one. Log lines start with "ConnectGame: ". Main thread only.

#include "src/games/ConnectGame/board.h"
#include "src/games/ConnectGame/board_item.h"
#include "src/games/ConnectGame/game.h"
#include "src/games/ConnectGame/solver.h"
