#pragma once
// The review mini-game: a throwing game. A piece of food waits on a
// launcher; the player presses, swipes upward to aim (an arrow shows the
// direction) and lets go to throw it toward a basket. Food that lands in the
// basket scores a point and lights a star; a non-food item in the basket
// takes a point away (never below 0). With percenMove > 0 the basket jumps
// sideways after every score. The level is won when the score reaches
// CompleteScore; there is no losing condition.
//
// The stage prefab (resources/ReviewGame/Stage) holds what every level
// shares: the camera with its PhysicsRaycaster, the light, the lawn, the
// launcher with its food anchor and its arrow, the basket (its floor named
// "Basket", its walls named "Rim ..."), the star row, the glow and the
// critic character, an invisible upright throwing surface in front of the
// camera whose EventTrigger wires PointerDown, Drag, PointerUp and
// PointerExit to the game, and the confetti. A level scene is one instance
// of the stage whose overrides set the item mix, the basket's place and
// motion and CompleteScore.
//
// Registered names: "ReviewGame.Game", "ReviewGame.GameItem",
// "ReviewGame.FoodItem", "ReviewGame.Solver"; the solver plays levels named
// "Review_<n>". Main thread only.

#include "src/games/ReviewGame/food_item.h"
#include "src/games/ReviewGame/game.h"
#include "src/games/ReviewGame/game_item.h"
#include "src/games/ReviewGame/solver.h"
#include "src/games/ReviewGame/throw_model.h"
