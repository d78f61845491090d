#pragma once
// Rehearsals of a pull level in a scratch world. Include PullGame.h, not
// this file.

#include <cstdint>
#include <string>
#include <vector>

#include "src/games/PullGame/game.h"

namespace PullGame {

// The timing every pull follows, live and rehearsed alike, so a rehearsal
// meets the candies where the live run will.
struct PullTiming {
  static constexpr int PULL_FRAMES = 6;        // frames of one drag
  static constexpr float PULL_LENGTH = 1.3f;   // world units of one drag, past the 1-unit pull
  static constexpr float SETTLED_SPEED = 0.4f;  // every body slower than this: the level is at rest
  static constexpr float MIN_WAIT = 0.4f;      // seconds after a pull before rest counts
  static constexpr float MAX_WAIT = 3.0f;      // seconds after a pull at most
  static constexpr double DT = 0.02;           // rehearsal frame time
};

// Whether every candy and bomb of `game` moves slower than SETTLED_SPEED.
bool IsSettled(const Game& game);

struct RehearsalResult {
  bool won = false;
  bool lost = false;
  int score = 0;
  int pulls = 0;  // pulls made before the game ended (or all of them)
};

// Plays `level` (a scene name) in a fresh scratch world, headless, from its
// file: waits until the game is ready, copies the live candies' poses,
// velocities and colours from `live` (when their counts match), then pulls
// the sticks in `order` (indices into the game's ready sticks, in the order
// they joined), resting between pulls as the live solver does. The current
// world and the engine's random stream are the same afterwards (the stream
// goes on from a value drawn before the rehearsal). Costs one scene load and
// up to a few hundred headless frames.
RehearsalResult Rehearse(const std::string& level, const Game* live, const std::vector<int>& order);

// The ready sticks' indices from the highest to the lowest (left first at
// equal height): what falls first is released first, the order a player
// tries first. One pass over the sticks and a sort.
std::vector<int> TopDownOrder(const Game& game);

// Searches the orders of the sticks in `first`, starting with `first` itself
// and going on in lexicographic order of its positions, and returns the
// first whose rehearsal wins; else the one that scored most without losing;
// else `first`. A rehearsal lost after k pulls rules out every order that
// starts with the same k sticks without rehearsing them. At most `maxOrders`
// rehearsals.
std::vector<int> BestOrder(const std::string& level, const Game* live, const std::vector<int>& first,
                           int maxOrders = 120);

}  // namespace PullGame
