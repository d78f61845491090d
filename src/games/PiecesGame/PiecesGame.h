#pragma once
// The pieces mini-game: a round tray of twelve slots turns about its
// vertical axis, some slots already holding pie pieces. One new piece hangs
// over the tray at the drop point; a horizontal swipe turns the tray one
// slot at a time, and as soon as an empty slot comes under the drop point
// the piece falls into it. The level is won when every slot is filled. There
// is no score.
//
// The stage prefab (resources/PiecesGame/Stage) holds what every level
// shares: the camera rig (its CameraShake) with the camera and its
// PhysicsRaycaster, the light, the table, the tray, the drop point, a
// full-screen drag surface whose EventTrigger wires PointerDown, Drag and
// PointerUp to the game, and the confetti. A level scene is one instance of
// the stage whose overrides put pre-placed pieces (resources/PiecesGame/
// Pieces/*, each a PieItem with its currentPos) under the tray.
//
// Registered names: "PiecesGame.Game", "PiecesGame.GameItem",
// "PiecesGame.PieItem", "PiecesGame.Solver"; the solver plays levels named
// "Pieces_<n>". Main thread only.

#include "src/games/PiecesGame/game.h"
#include "src/games/PiecesGame/game_item.h"
#include "src/games/PiecesGame/pie_item.h"
#include "src/games/PiecesGame/solver.h"
