#pragma once
// The catch-them mini-game, in side view: items fall one after another from
// above while swinging left and right, and the player slides a stack (a
// plate with everything caught so far) under them. A good item landing on
// the top of the stack joins it; one that misses drops again; a harmful item
// must be let fall past, as catching it (or brushing the stack's side with
// it) loses the level. The level is won once every entry of the drop list
// has been dealt with. Collision is the game's own, on axis-aligned boxes;
// the physics engine is not used. There is no score: the game view shows the
// entries dealt with as progress.
//
// The stage prefab (resources/CatchThemGame/Stage) holds what every level
// shares: the camera with its PhysicsRaycaster, the light, the counter and
// backdrop, the item root and the stack's parent placed in one frame, the
// stack with its plate, a full-screen drag surface whose EventTrigger wires
// PointerDown, PointerEnter, Drag, PointerUp and PointerExit to the game,
// and the confetti. A level overrides the game's drop list (templates under
// resources/CatchThemGame/Items, each a StackItem with a box collider and a
// "Disappear" animation), dropHeight and the stack's offsetRange. At begin
// the game pushes its in-level screen "UI/HUD/CatchThem" (a HUD with the
// tutorial Tuto) on the foreground layer and pops it at end.
//
// Registered names: "CatchThemGame.Game", "CatchThemGame.GameItem",
// "CatchThemGame.Stack", "CatchThemGame.StackItem", "CatchThemGame.Plate",
// "CatchThemGame.HUD", "CatchThemGame.Solver"; the solver plays levels named
// "CatchThem_<n>". Main thread only.

#include "src/games/CatchThemGame/game.h"
#include "src/games/CatchThemGame/game_item.h"
#include "src/games/CatchThemGame/hud.h"
#include "src/games/CatchThemGame/plate.h"
#include "src/games/CatchThemGame/solver.h"
#include "src/games/CatchThemGame/stack.h"
#include "src/games/CatchThemGame/stack_item.h"
