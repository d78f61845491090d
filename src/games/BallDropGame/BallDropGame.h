#pragma once
// The ball-drop mini-game: a ball hangs at the top of a container, the
// player drags it sideways and lets go; balls of the same level that touch
// fuse into one ball of the next level, and every fusion scores. The level
// is won when the score reaches CompleteScore; there is no loss.
//
// The stage prefab (resources/BallDropGame/Stage) holds what every level
// shares: one BallDropGame.Game, a full-screen drag surface the camera's
// PhysicsRaycaster hits (its EventTrigger wires PointerDown, Drag and
// PointerUp to the game), an IntEventListener of the game's ScoreEvent wired
// to Game.OnScore, the jar and the bowl, the light and the hand hint. A level
// scene is one instance of it whose overrides shape the jar, set the score
// target and add the pre-placed balls (BallDropGame/WaitingBall) under
// "Balls", the game's tfBallPosition. Balls, fusion bursts and score labels
// are prefabs under resources/BallDropGame/.
//
// Registered names: "BallDropGame.Game", "BallDropGame.GameItem",
// "BallDropGame.BallItem", "BallDropGame.PlusItem", "BallDropGame.Solver";
// the solver plays levels named "BallDrop_<n>". Main thread only.

#include "src/games/BallDropGame/ball_item.h"
#include "src/games/BallDropGame/game.h"
#include "src/games/BallDropGame/game_item.h"
#include "src/games/BallDropGame/plus_item.h"
#include "src/games/BallDropGame/solver.h"
