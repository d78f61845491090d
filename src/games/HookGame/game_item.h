#pragma once
// The item base of the hook game and its rail-track parts. Include
// HookGame.h, not this file.

#include "src/games/framework/framework.h"
#include "src/games/rail/rail.h"

namespace HookGame {

class Game;

// Adds nothing to the framework's item; the ring and the track parts derive
// from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

using RailSegment = rail::RailSegmentOf<GameItem>;
using StraightRailSegment = rail::StraightRailSegmentOf<RailSegment>;
using CurveRailSegment = rail::CurveRailSegmentOf<RailSegment>;
using Rail = rail::RailOf<GameItem>;

}  // namespace HookGame
