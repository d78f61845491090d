#pragma once
// The snack mini-game: a catch-and-dodge game on a circular field seen from
// above. Items fall one after another from the sky onto the field; the
// player steers a character by touching and dragging, and the character
// eats whatever it runs into. With GameType BOB the character must eat the
// food and let everything else land; with TOILET it must let the food land
// and eat everything else, and an inedible item left lying for TimeWait
// seconds loses. Every correct outcome scores one point on ScoreEvent; the
// level is won when the score reaches CompleteScore.
//
//   Game          the mini-game ("SnackGame.Game"): drops, score, win, loss
//   GameItem      the item base ("SnackGame.GameItem"), adds nothing
//   DropItem      a falling item ("SnackGame.DropItem"): the eat and avoid rules
//   BobItem       an item that stays and topples when it lands ("SnackGame.BobItem")
//   MovingPlayer  the character ("SnackGame.MovingPlayer"), steered by a drag surface
//   AgentCamera   a camera that follows the character ("SnackGame.AgentCamera")
//   GroundShadow  the shadow under a falling item ("SnackGame.GroundShadow")
//   Solver        a steering policy for autoplay (levels "Snack_<n>")
//
// The stage prefab (resources/SnackGame/Stage) holds what every level
// shares: camera, light, confetti, the field (its ground and rim are named
// with "Wall"), the character ("Player"), a full-screen drag surface whose
// EventTrigger wires PointerDown, Drag and PointerUp to the character, the
// burst shown on a loss and the game. A level scene is one instance of it
// whose overrides set the game type, the score target, the field's size and
// the list of item templates (resources/SnackGame/Items/...).
//
// Sounds: a whoop when an item drops, a soft thump when one lands and
// scores, a crunch when the character eats, a bubble pop on the first touch,
// a hard impact and the burst on a loss. Main thread only.

#include "src/games/SnackGame/agent_camera.h"
#include "src/games/SnackGame/bob_item.h"
#include "src/games/SnackGame/drop_item.h"
#include "src/games/SnackGame/game.h"
#include "src/games/SnackGame/game_item.h"
#include "src/games/SnackGame/ground_shadow.h"
#include "src/games/SnackGame/moving_player.h"
#include "src/games/SnackGame/solver.h"
