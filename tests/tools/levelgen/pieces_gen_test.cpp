// The pieces generator: trays drawn from a stream, rated by the solver's
// plan on the tray the game builds.

#include <gtest/gtest.h>

#include "platform/fs/fs.h"
#include "tests/support/support.h"
#include "tools/levelgen/pieces_gen.h"

namespace {

namespace pieces = levelgen::pieces;
using PiecesGame::Game;

// One stream feeds all 120 trays, so every draw depends on those before it. The range checks hold
// for each tray, while the growth is judged only on totals.
TEST(PiecesGen, FreeSlotsGrowWithTheTarget) {
  levelgen::Stream stream(3);
  int gentle = 0, hard = 0;
  for (int round = 0; round < 40; ++round)
    for (double target : {0.0, 0.5, 1.0}) {
      const pieces::Tray tray = pieces::RandomTray(target, stream);
      ASSERT_EQ(tray.slots.size(), static_cast<size_t>(Game::SLOTS));
      const int free = static_cast<int>(tray.FreeSlots().size());
      EXPECT_GE(free, 1);
      EXPECT_LE(free, 10);
      // No lower bound is checked because a free slot holds -1.
      for (int flavour : tray.slots) EXPECT_LT(flavour, static_cast<int>(pieces::FLAVOURS.size()));
      EXPECT_GE(tray.dropFlavour, 0);
      EXPECT_LT(tray.dropFlavour, static_cast<int>(pieces::FLAVOURS.size()));
      EXPECT_TRUE(tray.swipe == 1.0 || tray.swipe == 1.3);
      if (target == 0.0) gentle += free;
      if (target == 1.0) hard += free;
    }
  // Compares sums over 40 trays at each end, so a single hard tray may still have few free slots.
  EXPECT_LT(gentle * 3, hard);
}

// The packaged assets, which the scratch world builds the level from.
class PiecesRating : public ::testing::Test {
 protected:
  PiecesRating() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  // Declared before the guard, which is given its path and is destroyed first.
  testsupport::TempFolder data_{"dw-pieces-gen"};
  testsupport::StateGuard guard_;
};

// Uses EXPECT and an early return because a fatal assertion is only allowed in a function
// returning void.
levelgen::Rating RateTray(const pieces::Tray& tray) {
  const levelgen::Generator* generator = levelgen::FindGenerator("Pieces");
  EXPECT_NE(generator, nullptr);
  if (!generator) return {};
  return generator->Rate({pieces::SceneOf(tray), ""});
}

long Count(const levelgen::Rating& rating, const std::string& name) {
  for (const auto& [key, value] : rating.counts)
    if (key == name) return value;
  ADD_FAILURE() << "no count " << name;
  return -1;
}

TEST_F(PiecesRating, RatesTheTrayTheGameBuildsByTheSolversPlan) {
  pieces::Tray near, far;
  // Both trays get the same repeating flavours 0, 1, 2, so only the place of the two free slots
  // tells them apart.
  for (int slot = 0; slot < Game::SLOTS; ++slot) near.slots[slot] = far.slots[slot] = slot % 3;
  near.slots[1] = near.slots[11] = -1;  // both next to the start
  far.slots[5] = far.slots[6] = -1;     // across the tray
  const levelgen::Rating a = RateTray(near), b = RateTray(far);
  EXPECT_TRUE(a.won);
  EXPECT_TRUE(b.won);
  EXPECT_EQ(Count(a, "drops"), 2);
  // One step reaches slot 1, and two more go back over 0 to 11. Slot 0 is the one pass.
  EXPECT_EQ(a.moves, 3) << "up to 1, then down past the start to 11";
  EXPECT_EQ(Count(a, "passes"), 1);
  // Five steps reach slot 5 and a sixth reaches 6, passing over slots 1 to 4 on the way.
  EXPECT_EQ(b.moves, 6);
  EXPECT_EQ(Count(b, "passes"), 4);
  EXPECT_GT(b.score, a.score);
  // Nothing but the swipe changes, so the higher score has to come from it.
  far.swipe = 1.3;
  EXPECT_GT(RateTray(far).score, b.score) << "longer swipes";
  pieces::Tray full;
  for (int& slot : full.slots) slot = 1;
  EXPECT_FALSE(RateTray(full).won) << "a full tray is no level";
}

}  // namespace
