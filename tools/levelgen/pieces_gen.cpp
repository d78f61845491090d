/*
 * Turns a difficulty target into a random tray, writes that tray as a scene, and scores the scene
 * by the solver's plan. Generation and rating meet only in the candidate: rating builds its scene
 * in a scratch world and reads the tray back from the game, so the score reflects what the game
 * makes of the scene rather than what was drawn. All randomness comes from the passed stream, so
 * the order of the draws is part of the result: adding or moving one changes the levels an
 * existing seed gives.
 */
#include "tools/levelgen/pieces_gen.h"

#include <algorithm>
#include <cmath>

namespace levelgen::pieces {

namespace {

using Json = nlohmann::ordered_json;

// PATTERN_COUNT must stay last, as it bounds the random draw. ONE_FLAVOUR needs no branch in
// RandomTray because each slot starts out with the first flavour.
enum Pattern { ONE_FLAVOUR, ALTERNATING, RUNS, MIXED, PATTERN_COUNT };

// An index outside the list is pulled to its nearest end: with three flavours, -1 gives the first
// and 7 the last.
std::string PiecePrefab(int flavour) {
  return "PiecesGame/Pieces/" + FLAVOURS[static_cast<size_t>(std::clamp(flavour, 0, static_cast<int>(FLAVOURS.size()) - 1))];
}

}  // namespace

// Slots come out in ascending order, so equal sets of free slots give equal layout keys in
// Generate.
std::vector<int> Tray::FreeSlots() const {
  std::vector<int> free;
  for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot)
    if (slots[static_cast<size_t>(slot)] < 0) free.push_back(slot);
  return free;
}

Tray RandomTray(double target, Stream& stream) {
  constexpr int SLOTS = PiecesGame::Game::SLOTS;
  const double t = std::clamp(target, 0.0, 1.0);
  // At a target of 0.5 this is 2 + 4 and a step of -1 to 1, so 5 to 7 free slots. At 1 the draw is
  // 9 to 11 and the clamp turns 11 into 10, which makes 10 twice as likely as 9. The lower bound
  // keeps at least one slot open for a drop.
  const int freeCount = std::clamp(2 + static_cast<int>(std::lround(t * 8)) + stream.Range(-1, 1), 1, 10);
  std::vector<int> order(SLOTS);
  for (int i = 0; i < SLOTS; ++i) order[static_cast<size_t>(i)] = i;
  // Taking the first freeCount entries of a shuffled order gives distinct slots without redrawing.
  stream.Shuffle(order);
  std::vector<bool> free(SLOTS, false);
  for (int i = 0; i < freeCount; ++i) free[static_cast<size_t>(order[static_cast<size_t>(i)])] = true;

  const int kinds = static_cast<int>(FLAVOURS.size());
  const int first = stream.Range(0, kinds - 1);
  // The offset is at least 1 and less than kinds, so second differs from first: with three kinds,
  // first 2 and offset 2 give 4 % 3 = 1.
  const int second = (first + stream.Range(1, kinds - 1)) % kinds;
  const int pattern = stream.Range(0, PATTERN_COUNT - 1);
  Tray tray;
  for (int slot = 0; slot < SLOTS; ++slot) {
    int flavour = first;
    if (pattern == ALTERNATING) flavour = slot % 2 == 0 ? first : second;
    // Slots 0 and 1 take the first flavour, 2 and 3 the second, 4 and 5 the first again.
    if (pattern == RUNS) flavour = (slot / 2) % 2 == 0 ? first : second;
    // Drawn for free slots too, so the number of draws does not depend on which slots are free.
    if (pattern == MIXED) flavour = stream.Range(0, kinds - 1);
    tray.slots[static_cast<size_t>(slot)] = free[static_cast<size_t>(slot)] ? -1 : flavour;
  }
  tray.dropFlavour = stream.Range(0, kinds - 1);
  tray.swipe = stream.Pick(SWIPES);
  return tray;
}

Json SceneOf(const Tray& tray) {
  Json pieces = Json::array();
  for (int slot = 0; slot < static_cast<int>(tray.slots.size()); ++slot) {
    const int flavour = tray.slots[static_cast<size_t>(slot)];
    if (flavour < 0) continue;
    pieces.push_back({{"prefab", PiecePrefab(flavour)},
                      {"name", "Piece " + std::to_string(slot)},
                      {"overrides", Json::array({{{"object", ""},
                                                  {"component", "PiecesGame.PieItem"},
                                                  {"fields", {{"currentPos", slot}}}}})}});
  }
  Json overrides = Json::array(
      {{{"object", "Game"},
        {"component", "PiecesGame.Game"},
        {"fields", {{"piePrefab", PiecePrefab(tray.dropFlavour)}, {"DETALMOVING", tray.swipe}}}},
       {{"object", "Tray"}, {"children", pieces}}});
  Json scene;
  scene["objects"] = Json::array({{{"prefab", "PiecesGame/Stage"}, {"name", "Stage"}, {"overrides", overrides}}});
  return scene;
}

// For example, 6 drops, 10 turns at a swipe of 1.3, 4 passes and 2 choices score 6 + 13 + 4 + 1 =
// 24.
Rating RatingOf(const PiecesGame::Solver::Plan& plan, double swipe) {
  Rating rating;
  rating.won = plan.drops > 0;
  // Each one-slot turn is a swipe of its own: the solver lifts its finger after every slot.
  rating.moves = plan.turns;
  rating.counts = {{"drops", plan.drops}, {"passes", plan.passes}, {"choices", plan.choices},
                   {"longestReach", plan.longestReach}};
  // Each drop is a piece to place; each turn a swipe, longer with a longer
  // swipe; each filled slot passed a turn that did nothing, where a player
  // must keep going the same way; each choice a direction to pick.
  rating.score = plan.drops + plan.turns * swipe + plan.passes + 0.5 * plan.choices;
  return rating;
}

std::optional<Candidate> Generator::Generate(Stream& stream, double target) const {
  const Tray tray = RandomTray(target, stream);
  Candidate candidate;
  candidate.scene = SceneOf(tray);
  // Trays alike in their free slots are copies, whatever the pies look like.
  for (int slot : tray.FreeSlots()) candidate.layout += std::to_string(slot) + " ";
  return candidate;
}

levelgen::Rating Generator::Rate(const Candidate& candidate) const {
  PiecesGame::Solver::Plan plan;
  double swipe = 0;
  // The game lives only as long as the scratch world, so the plan and swipe are copied out inside
  // the callback. If the scene yields no game, or one of another type, the cast gives null and
  // both keep their initial values.
  InScratchWorld(candidate.scene.dump(), "Pieces_Gen00", [&](BaseGame::BaseGame* game) {
    if (const auto* pieces = dynamic_cast<const PiecesGame::Game*>(game)) {
      plan = PiecesGame::Solver::PlanFrom(pieces->currentPos, pieces->FreeSlots());
      swipe = pieces->DETALMOVING;
    }
  });
  return RatingOf(plan, swipe);
}

DW_REGISTER_LEVEL_GENERATOR(Generator);

}  // namespace levelgen::pieces
