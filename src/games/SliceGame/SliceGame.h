#pragma once
// The slice game: foods ride a conveyor toward a kitchen knife; holding the
// touch makes the knife chop. Every piece the blade cuts flies up and scores
// one; the blade touching an obstacle loses the level. The level is won when
// the score reaches CompleteScore; the knife then strikes, the camera turns
// to the bowl and some of the cut pieces fall into it.
//
//   Game         the mini-game ("SliceGame.Game"): the belt, spawning, score, the end
//   KnifeItem    the knife and its cook ("SliceGame.KnifeItem"): chops, cuts, the win scene
//   FoodItem     a food on the belt ("SliceGame.FoodItem"); its children are its pieces
//   FoodLength   its length along the belt ("SliceGame.FoodLength")
//   DestroyItem  the end of the belt ("SliceGame.DestroyItem"): clears what passed uncut
//   Solver       holds the touch while a piece and no obstacle meets the blade
//                (registered for "Slice" levels)
//
// Levels are the scenes Slice_1, Slice_2, ...: each one instance of the stage
// prefab (resources/SliceGame/Stage: camera with its shake, light, counter,
// belt, knife, cook, bowl, touch surface, score listener and game) whose
// overrides set the food templates, the belt speed and the score target.
// Food templates (resources/SliceGame/Foods/) hold a FoodItem and a
// FoodLength on their root and their pieces as direct children: a "Slice"
// piece has a kinematic body and a collider, an "Obstacle" a collider and a
// cross mark. Sounds: SFX_KNIFE_SLICE_1 when the blade lands,
// SFX_IMPACT_HARD_1 when it hits an obstacle, SFX_IMPACT_PUNCH_1 at the win
// strike, through the SoundSystem when there is one. Main thread only.

#include "src/games/SliceGame/food_items.h"
#include "src/games/SliceGame/game.h"
#include "src/games/SliceGame/game_item.h"
#include "src/games/SliceGame/knife_item.h"
#include "src/games/SliceGame/solver.h"
