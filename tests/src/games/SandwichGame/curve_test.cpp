// The key-framed profile of the refused-flip wobble.

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace {

using SandwichGame::Curve;

TEST(SandwichCurve, EasesBetweenKeysAndHoldsItsEnds) {
  // Between two keys the value follows the smoothstep 3s^2 - 2s^3, where s is the fraction of the
  // way. Time 0.125 is a quarter of the way to 0.5, which gives 0.1875 - 0.03125 = 0.15625; a
  // straight line would give 0.25.
  const Curve bump{{{0, 0}, {0.5f, 1}, {1, 0.5f}}};
  struct Case {
    float time, value;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.125f, 0.15625f}, Case{0.25f, 0.5f}, Case{0.5f, 1},
                        Case{0.75f, 0.75f}, Case{1, 0.5f}, Case{3, 0.5f}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(bump.Evaluate(c.time), c.value, 1e-6);
  }
  // Without keys the value is 0; a single key gives its value at other times too.
  EXPECT_EQ(Curve{}.Evaluate(0.5f), 0.0f);
  EXPECT_EQ((Curve{{{0.3f, 2}}}).Evaluate(0.9f), 2.0f);
  // Two keys at one time make a step: the earlier value up to it, the later one after.
  EXPECT_EQ((Curve{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}}).Evaluate(0.5f), 0.0f);
  EXPECT_EQ((Curve{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}}).Evaluate(0.6f), 1.0f);
}

TEST(SandwichCurve, ContentGivesKeysAsPairsInTimeOrder) {
  engine::World world;
  engine::ReadContext ctx;
  Curve curve;
  // Read answers with an error text, so an empty string means the keys were taken.
  EXPECT_EQ(engine::FieldCodec<Curve>::Read(engine::Json::parse("[[0, 0], [0.4, 0.1], [1, 0]]"), curve, ctx), "");
  ASSERT_EQ(curve.keys.size(), 3u);
  EXPECT_EQ(curve.keys[1], engine::Vector2(0.4f, 0.1f));
  engine::WriteContext out;
  Curve copy;
  EXPECT_EQ(engine::FieldCodec<Curve>::Read(engine::FieldCodec<Curve>::Write(curve, out), copy, ctx), "");
  EXPECT_EQ(copy.keys, curve.keys) << "written as it reads";

  // In turn: a time that goes backwards, a key of three numbers, and an object in place of the
  // list.
  for (const char* bad : {"[[0, 0], [1, 0], [0.5, 1]]", "[[0, 0, 0]]", "{\"keys\": []}"}) {
    SCOPED_TRACE(bad);
    Curve kept{{{0, 7}}};
    EXPECT_NE(engine::FieldCodec<Curve>::Read(engine::Json::parse(bad), kept, ctx), "");
    EXPECT_EQ(kept.keys.size(), 1u) << "a refused curve keeps its keys";
  }
}

}  // namespace
