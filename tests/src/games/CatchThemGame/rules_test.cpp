// The catch-them rules on a shipped stage with drop lists written here: where
// a falling item meets the stack (caught, missed, drawn onto the side, lost on
// a lower item), harmful items caught, brushed and dodged, the last entry
// winning, the swing, and the tethered plate.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/CatchThemGame/catchthem_fixture.h"

namespace catchthemtest {
namespace {

// Checks what a single contact, fall or move does to the game, using drop lists that replace those
// of CatchThem_1. The contact tests start the drop, put the falling item at an exact spot with
// Place and call CheckFallingItem themselves, so the result comes from that call and not from
// frame timing; where an item has to travel, RunUntil steps the game. Drops are set before Start,
// which spawns from them. The swing and plate tests pass numbers straight to Swing, UpdateFall and
// Translate.
enum class Outcome { Caught, Falling, Reset, Next, Lost };

struct ContactCase {
  const char* name;
  const char* item;  // the first drop entry; a pancake follows it
  float across;      // horizontal overlap with the plate's right end (negative: a gap)
  float down;        // how far the item's bottom is below the plate's top
  Outcome outcome;
};

TEST_F(CatchThemTest, AFallingItemMeetsThePlateAsItsBoxesOverlap) {
  // CatchThem_1's plate is 1.9 wide and 0.16 high; a pancake 1.4 x 0.24, a rotten apple 0.75 x 0.75.
  const ContactCase cases[] = {
      {"a good item well over the plate is caught", "Pancake", 1.4f, 0.02f, Outcome::Caught},
      {"caught at the very edge: more across than down", "Pancake", 0.05f, 0.02f, Outcome::Caught},
      {"a hair beside the edge nothing happens", "Pancake", -0.001f, 0.02f, Outcome::Falling},
      {"more down than across is side contact, not a catch", "Pancake", 0.02f, 0.1f, Outcome::Falling},
      {"a good item at the floor beside the plate is dropped again", "Pancake", -0.001f, 0.17f, Outcome::Reset},
      {"a harmful item on the plate loses", "RottenApple", 0.75f, 0.02f, Outcome::Lost},
      {"a harmful item brushing the plate's side loses", "RottenApple", 0.02f, 0.1f, Outcome::Lost},
      {"a harmful item a hair beside at the floor is dodged", "RottenApple", -0.001f, 0.17f, Outcome::Next},
      {"a harmful item a hair beside above the floor falls on", "RottenApple", -0.001f, 0.1f, Outcome::Falling},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("CatchThem_1"), nullptr);
    // The pancake behind the tested item keeps the level from being won when the first entry is
    // dealt with, so a catch or a dodge shows up as a new falling item.
    UseDrops({c.item, "Pancake"});
    StackItem* f = Start();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(game_->state, State::DROP_ITEM);
    const StackItem& plate = Plate();
    // The overlaps in the table are chosen for this plate, so a resized plate stops the test here
    // instead of giving puzzling outcomes below.
    ASSERT_FLOAT_EQ(plate.size.x, 1.9f);
    // Puts the item's left edge c.across inside the plate's right end. A pancake 1.4 wide with
    // across 0.05 is centred 0.65 beyond the end, so its left edge is 0.05 within it; a negative
    // value leaves a gap.
    const float x = plate.max.x + f->size.x * 0.5f - c.across;
    Place(*f, x, plate.max.y - c.down);
    // The Ref is taken before the check so that it can tell afterwards whether the object still
    // exists, which the raw pointer cannot.
    engine::Ref<StackItem> fallen(f);
    TheStack().CheckFallingItem(f);
    switch (c.outcome) {
      // The catch and the move to the next entry happen within the one call: the item becomes a
      // child of the stack, the index goes from 0 to 1, and another item is already falling.
      case Outcome::Caught:
        ASSERT_EQ(TheStack().items.size(), 2u);
        EXPECT_EQ(TheStack().items.back().Get(), f);
        EXPECT_EQ(f->GetTransform()->GetParent(), TheStack().GetTransform());
        EXPECT_FLOAT_EQ(f->min.y, plate.max.y) << "it rests on the plate";
        EXPECT_EQ(game_->itemIndex, 1);
        EXPECT_EQ(game_->DealtItems(), 1);
        EXPECT_NE(game_->stackItem.Get(), f);
        break;
      case Outcome::Falling:
        EXPECT_EQ(TheStack().items.size(), 1u);
        EXPECT_EQ(game_->stackItem.Get(), f);
        EXPECT_EQ(game_->state, State::DROP_ITEM);
        EXPECT_FALSE(f->HasDisappeared());
        break;
      // A missed good item is not dealt with: the index and the count stay at 0, and a different
      // object falls for the same entry.
      case Outcome::Reset:
        EXPECT_TRUE(f->HasDisappeared());
        EXPECT_EQ(game_->itemIndex, 0);
        EXPECT_EQ(game_->DealtItems(), 0);
        ASSERT_NE(game_->stackItem.Get(), nullptr);
        EXPECT_NE(game_->stackItem.Get(), f);
        break;
      // Letting a harmful item pass counts as dealing with it, so the index moves on and the
      // pancake, which is not harmful, falls next.
      case Outcome::Next:
        EXPECT_TRUE(f->HasDisappeared());
        EXPECT_EQ(game_->itemIndex, 1);
        EXPECT_EQ(game_->DealtItems(), 1);
        ASSERT_NE(game_->stackItem.Get(), nullptr);
        EXPECT_FALSE(game_->stackItem->isHarmful);
        break;
      // The harmful item that ends the game is not added, so the stack still holds just the plate.
      case Outcome::Lost:
        EXPECT_EQ(game_->state, State::LOSE);
        EXPECT_TRUE(game_->HasLost());
        EXPECT_EQ(TheStack().items.size(), 1u);
        break;
    }
    EXPECT_TRUE(fallen) << "an item with an animator is never destroyed by the rules";
  }
}

// The item starts 0.02 across and 0.04 down, so it counts as side contact. The first check shifts
// it by the 0.02 overlap, which leaves it 0.04 inside the plate's end; later frames go on pulling
// it in until it is caught.
TEST_F(CatchThemTest, SideContactDrawsAGoodItemOntoTheStackUntilItLands) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Pancake", "Pancake"}, 1.0f);
  StackItem* f = Start();
  ASSERT_NE(f, nullptr);
  const float x = Plate().max.x + f->size.x * 0.5f - 0.02f;
  Place(*f, x, Plate().max.y - 0.04f);
  TheStack().CheckFallingItem(f);
  EXPECT_NEAR(f->position.x, x - 0.02f, 1e-5f) << "drawn toward the plate by the overlap, not pushed out";
  ASSERT_EQ(game_->stackItem.Get(), f);
  // The falling item changes on a catch but also on a miss, so the stack is checked afterwards to
  // tell which it was.
  RunUntil([&] { return game_->stackItem.Get() != f; }, 2);
  ASSERT_EQ(TheStack().items.size(), 2u);
  EXPECT_EQ(TheStack().items.back().Get(), f);
  EXPECT_LT(f->position.x, x - 0.1f) << "it went on being drawn in";
}

TEST_F(CatchThemTest, AGoodItemBesideTheTopLandingOnALowerItemIsDroppedAgain) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Pancake", "Pancake", "Pancake"});
  StackItem* first = Start();
  ASSERT_NE(first, nullptr);
  Place(*first, 0.0f, Plate().max.y - 0.01f);
  TheStack().CheckFallingItem(first);
  ASSERT_EQ(TheStack().items.size(), 2u);
  StackItem* f = game_->stackItem.Get();
  ASSERT_NE(f, nullptr);
  // Beside the top pancake (0.7 each side) but 0.05 over the plate's end.
  Place(*f, Plate().max.x + 0.7f - 0.05f, Plate().max.y - 0.02f);
  // Guards the setup: the item overlaps the plate's end but lies wholly to the right of the top
  // pancake, so the plate is the lower item it meets.
  ASSERT_GT(f->min.x, first->max.x);
  TheStack().CheckFallingItem(f);
  EXPECT_TRUE(f->HasDisappeared());
  EXPECT_EQ(TheStack().items.size(), 2u);
  EXPECT_EQ(game_->itemIndex, 1) << "the same entry drops again";
  ASSERT_NE(game_->stackItem.Get(), nullptr);
  EXPECT_NE(game_->stackItem.Get(), f);
}

TEST_F(CatchThemTest, AMissedItemComesBackFromTheSameEntryWithAFreshSwing) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Cheese", "Pancake"}, 3.0f);
  // The swing is set on the entry before Start because the spawned item takes its values from
  // there; the checks at the end show that the second spawn takes them again.
  game_->dropItems[0].slidePingPongRange = 1.0f;
  game_->dropItems[0].slidePingPongSpeed = 0.5f;
  StackItem* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->position, (engine::Vector2{0.0f, game_->dropHeight}));
  TheStack().Move(-TheStack().offsetRange);  // the plate out of the way
  ASSERT_TRUE(RunUntil([&] { return game_->stackItem.Get() != f; }, 5));
  StackItem* again = game_->stackItem.Get();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(f->HasDisappeared());
  EXPECT_EQ(game_->itemIndex, 0);
  EXPECT_EQ(again->GetGameObject()->GetName(), f->GetGameObject()->GetName());
  EXPECT_EQ(again->position, (engine::Vector2{0.0f, game_->dropHeight}));
  // Zero swing time and offset mean that the new item starts its swing over instead of carrying on
  // from where the missed one stopped.
  EXPECT_FLOAT_EQ(again->slideTime, 0.0f);
  EXPECT_FLOAT_EQ(again->lastSlideX, 0.0f);
  EXPECT_FLOAT_EQ(again->fallSpeed, 3.0f);
  EXPECT_FLOAT_EQ(again->slidePingPongRange, 1.0f);
}

struct EndCase {
  const char* name;
  std::vector<std::string> drops;
  bool won;
};

TEST_F(CatchThemTest, TheLastEntryDealtWithWinsAndACaughtHarmfulItemLosesAtOnce) {
  const EndCase cases[] = {
      {"one good item caught", {"Pancake"}, true},
      {"one harmful item dodged", {"RottenApple"}, true},
      {"a good item, then a harmful one dodged", {"Pancake", "BurntToast"}, true},
      {"a harmful item caught before the last", {"RottenApple", "Pancake"}, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("CatchThem_1"), nullptr);
    UseDrops(c.drops);
    Start();
    // IsRunning ends the loop early on a loss: in the last case the rotten apple is caught first,
    // and the pancake behind it is not played.
    for (size_t i = 0; i < c.drops.size() && game_->IsRunning(); ++i) {
      StackItem* f = game_->stackItem.Get();
      ASSERT_NE(f, nullptr);
      const bool last = i + 1 == c.drops.size();
      // Harmful items are caught when the case loses, else let fall past.
      const bool dodge = f->isHarmful && c.won;
      if (dodge) {
        // Centred a full item width past the top's right end, the item has half a width of
        // clearance, and its bottom is just under zero, so it counts as having fallen past.
        Place(*f, TheStack().Top()->max.x + f->size.x, -0.01f);
      } else {
        Place(*f, 0.0f, TheStack().Top()->max.y - 0.01f);
      }
      // Checked before the contact is decided, so an end that came too early, before this entry
      // was dealt with, is noticed.
      EXPECT_TRUE(game_->IsRunning());
      TheStack().CheckFallingItem(f);
      // Winning on the last entry leaves no falling item behind.
      if (last && c.won) {
        EXPECT_EQ(game_->stackItem.Get(), nullptr);
      }
    }
    EXPECT_EQ(game_->HasWon(), c.won);
    EXPECT_EQ(game_->HasLost(), !c.won);
    EXPECT_EQ(game_->state, c.won ? State::WIN : State::LOSE);
    EXPECT_EQ(game_->objConfesti->IsActiveInHierarchy(), c.won);
    if (c.won) {
      EXPECT_EQ(game_->DealtItems(), static_cast<int>(c.drops.size()));
    }
  }
}

// Time 1 takes the item from one end to the other and time 2 brings it back. The travel is eased:
// with range 2, a quarter of the time covers an eighth of the width of 4, giving -2 + 0.5 = -1.5,
// where even travel would give -1. Negative time mirrors positive time.
TEST(CatchThemSwing, EasesFromOneEndOfTheRangeToTheOtherAndBack) {
  struct Case {
    float time, expected;
  } cases[] = {
      {0.0f, -2.0f}, {0.25f, -1.5f}, {0.5f, 0.0f}, {0.75f, 1.5f}, {1.0f, 2.0f},
      {1.5f, 0.0f},  {2.0f, -2.0f},  {2.75f, 1.5f}, {-0.25f, -1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(StackItem::Swing(c.time, 2.0f), c.expected, 1e-5f);
  }
  EXPECT_FLOAT_EQ(StackItem::Swing(0.3f, 0.0f), 0.0f);
}

TEST_F(CatchThemTest, AFallingItemFollowsTheSwingAndFallsAtItsSpeed) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Pancake"}, 2.5f);
  game_->dropItems[0].slidePingPongRange = 1.2f;
  game_->dropItems[0].slidePingPongSpeed = 0.5f;
  StackItem* f = Start();
  ASSERT_NE(f, nullptr);
  // Swing time is elapsed time multiplied by the swing speed, so 0.02 at speed 0.5 gives 0.01. The
  // item spawned at x 0 and therefore jumps to the left end on its first step.
  f->UpdateFall(0.02f);
  EXPECT_NEAR(f->position.x, StackItem::Swing(0.01f, 1.2f), 1e-5f) << "the first step takes the swing, near -range";
  EXPECT_LT(f->position.x, -1.15f);
  // With the first step this makes 100 steps of 0.02, or 2 seconds: swing time reaches 1, the
  // right end, and the fall covers 2.5 * 2 = 5. The wider tolerance below allows for rounding
  // added up over the steps.
  for (int i = 0; i < 99; ++i) f->UpdateFall(0.02f);
  EXPECT_NEAR(f->position.x, 1.2f, 1e-3f) << "one second is half a swing at speed 0.5";
  EXPECT_NEAR(f->position.y, game_->dropHeight - 2.5f * 2.0f, 1e-3f);
  // The box has to move along with the position and keep its size, since contacts are judged from
  // min and max.
  EXPECT_NEAR(f->max.x - f->min.x, f->size.x, 1e-5f);
  EXPECT_NEAR(f->max.y - f->min.y, f->size.y, 1e-5f);
}

// The radius limits the length of the move and keeps its direction: (3, 4) has length 5 and
// shrinks to (0.6, 0.8). Frozen axes are dropped before the length is measured; otherwise the 5
// and -5 in the third case would cut x from 1.5 to about 0.4.
TEST_F(CatchThemTest, APlateMovesOnItsFreeAxesWithinItsRadius) {
  struct Case {
    const char* name;
    bool fx, fy, fz;
    float radius;
    engine::Vector3 diff, expected;
  } cases[] = {
      {"a small move is taken whole", false, false, false, 1.0f, {0.3f, 0.4f, 0.0f}, {0.3f, 0.4f, 0.0f}},
      {"a long move stops on the radius", false, false, false, 1.0f, {3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
      {"frozen axes ignore their part", false, true, true, 2.0f, {1.5f, 5.0f, -5.0f}, {1.5f, 0.0f, 0.0f}},
      {"a zero radius holds it in place", false, false, false, 0.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
  };
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* object = engine::GameObject::Create("Tethered", game_->GetTransform());
    // The start lies about 3.7 from the origin, farther than any radius in the table, so a limit
    // measured from the origin instead of from the plate's own place would fail.
    object->GetTransform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    auto* plate = object->AddComponent<CatchThemGame::Plate>();
    plate->freezeX = c.fx;
    plate->freezeY = c.fy;
    plate->freezeZ = c.fz;
    plate->radius = c.radius;
    plate->Translate(c.diff);
    const engine::Vector3 moved = object->GetTransform()->GetLocalPosition() - engine::Vector3{1.0f, 2.0f, 3.0f};
    EXPECT_NEAR(moved.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(moved.z, c.expected.z, 1e-5f);
  }
}

}  // namespace
}  // namespace catchthemtest
