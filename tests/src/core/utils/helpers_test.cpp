/*
 * Checks the static helpers of `Utils`: time stamps and date text, duration text, Base64 and MD5,
 * child removal and delayed callbacks in a scene, and small list and vector helpers. The time
 * tests run without a fixture, while the rest derive from `CoreTest` for its captured `log` and
 * its `world`. Scene changes that wait for the end of a frame become visible after `world.Step` or
 * `world.Run`, so those tests check the state on both sides of a step. Tests that expect refused
 * input count the error lines in `log`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using namespace std::chrono;
using platform::log::Level;

TEST(UtilsTime, CountsMillisecondsSinceTheEpochDroppingTheFraction) {
  const std::pair<Utils::DateTime, std::int64_t> cases[] = {
      {Utils::DateTime(milliseconds(1900)), 1900},
      {Utils::DateTime(microseconds(1900999)), 1900},
      {Utils::DateTime(seconds(0)), 0},
      {Utils::DateTime(seconds(1700000000)), 1700000000000},
  };
  for (const auto& [time, stamp] : cases) EXPECT_EQ(Utils::ToTimeStamp(time), stamp);

  // Reading the clock on both sides brackets the value, so the test holds however long the calls
  // take.
  std::int64_t before = Utils::ToTimeStamp(system_clock::now());
  std::int64_t now = Utils::GetTimeStamp();
  EXPECT_GE(now, before);
  EXPECT_LE(now, Utils::ToTimeStamp(system_clock::now()));
}

TEST(UtilsTime, WritesAndReadsDatesInTheFixedFormat) {
  EXPECT_EQ(Utils::ConvertDateTimeToString(Utils::ConvertTimestampToDateTime(0)), "01/01/1970 00:00:00");
  // Seconds go in here, while `ToTimeStamp` gives milliseconds. 1700000000 s is 19675 whole days
  // plus 80000 s, which is 22:13:20.
  Utils::DateTime t = Utils::ConvertTimestampToDateTime(1700000000);
  EXPECT_EQ(Utils::ConvertDateTimeToString(t), "11/14/2023 22:13:20");
  EXPECT_EQ(Utils::ConvertDateTimeToShortDateString(t), "11/14/2023");
  EXPECT_EQ(Utils::ConvertDateTimeToString(t + milliseconds(999)), "11/14/2023 22:13:20");

  Utils::DateTime read;
  ASSERT_TRUE(Utils::TryParseDateTimeExact("11/14/2023 22:13:20", read));
  EXPECT_EQ(read, t);
  ASSERT_TRUE(Utils::TryParseDateTimeExact("02/29/2024 23:59:59", read));
  EXPECT_EQ(Utils::ConvertDateTimeToString(read), "02/29/2024 23:59:59");
  ASSERT_TRUE(Utils::TryParseShortDateString("11/14/2023", read));
  // A date without a time means midnight: 1700000000000 less the 80000000 ms of that day gives
  // 1699920000000.
  EXPECT_EQ(Utils::ToTimeStamp(read), 1699920000000);

  // Starts from a known value, so a parser that writes its output before it has checked the whole
  // text is caught below.
  Utils::DateTime untouched = t;
  for (const char* bad : {"02/29/2023 00:00:00", "13/01/2023 00:00:00", "00/10/2023 00:00:00", "1/14/2023 22:13:20",
                          "11/14/2023 24:00:00", "11/14/2023 22:60:00", "11/14/2023 22:13:2x", "11/14/2023T22:13:20",
                          "11/14/2023 22:13:20 ", "", "11-14-2023 22:13:20"}) {
    EXPECT_FALSE(Utils::TryParseDateTimeExact(bad, untouched)) << bad;
  }
  for (const char* bad : {"02/30/2024", "2/3/2024", "11/14/2023 ", "11/14/23"})
    EXPECT_FALSE(Utils::TryParseShortDateString(bad, untouched)) << bad;
  EXPECT_EQ(untouched, t);
}

TEST(UtilsTime, ClampsTimeStampsBeyondTheClockInsteadOfOverflowing) {
  // Seconds this large do not fit a 64-bit nanosecond clock, which ends about 9.22e9 s after 1970,
  // in the year 2262. The bounds of 9000000000 s lie just inside that range.
  Utils::DateTime far = Utils::ConvertTimestampToDateTime(std::numeric_limits<std::int64_t>::max());
  Utils::DateTime past = Utils::ConvertTimestampToDateTime(std::numeric_limits<std::int64_t>::min());
  EXPECT_GT(far, Utils::ConvertTimestampToDateTime(9000000000));
  EXPECT_LT(past, Utils::ConvertTimestampToDateTime(-9000000000));
  EXPECT_EQ(Utils::ConvertDateTimeToShortDateString(far).substr(6), "2262");
}

TEST(UtilsTime, FormatsDurations) {
  // Fractions are cut, not rounded, so 3599.9 stays at 59:59. Hours do not roll over into days:
  // 90061 s is 25:01:01. Negative and NaN input count as zero.
  const std::pair<double, const char*> cases[] = {
      {3725, "1:02:05"}, {125.9, "2:05"}, {0, "0:00"},          {59.99, "0:59"}, {3599.9, "59:59"},
      {3600, "1:00:00"}, {90061, "25:01:01"}, {-5, "0:00"}, {std::nan(""), "0:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Utils::GetTimeString(seconds), text) << seconds;
}

class UtilsTextTest : public CoreTest {};

TEST_F(UtilsTextTest, EncodesAndDecodesBase64AndHashesWithMd5) {
  EXPECT_EQ(Utils::EncodeBase64("h\xC3\xA9llo"), "aMOpbGxv");
  EXPECT_EQ(Utils::DecodeBase64("aMOpbGxv"), "h\xC3\xA9llo");
  EXPECT_EQ(Utils::DecodeBase64(""), "");
  // Must come before the bad text below: it shows that empty input is accepted without an error
  // line.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Utils::DecodeBase64("not base64!"), "");
  EXPECT_EQ(log.AtLeast(Level::Error).size(), 1u);

  EXPECT_EQ(Utils::EncodeMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Utils::EncodeMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

class SceneHelpersTest : public CoreTest {
 protected:
  // Appends to `children` and does not clear it, so a test that builds a second parent clears the
  // list first.
  engine::GameObject* ParentWithChildren(int count) {
    engine::GameObject* parent = engine::GameObject::Create("Board");
    for (int i = 0; i < count; ++i) children.emplace_back(engine::GameObject::Create("Tile", parent->GetTransform()));
    return parent;
  }
  // These references turn false once their object is destroyed, so they can still be asked after
  // the removal, unlike raw pointers.
  std::vector<engine::Ref<engine::GameObject>> children;
};

TEST_F(SceneHelpersTest, RemovesAllChildrenAtOnceOrAtTheEndOfTheFrame) {
  engine::GameObject* later = ParentWithChildren(3);
  // With false the tiles are switched off at once but live on until the frame ends.
  Utils::RemoveAllChildren(later->GetTransform(), false);
  for (auto& child : children) {
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->IsActiveSelf());
  }
  world.Step(0.02);
  for (auto& child : children) EXPECT_FALSE(child);
  EXPECT_EQ(later->GetTransform()->GetChildCount(), 0);

  children.clear();
  engine::GameObject* now = ParentWithChildren(3);
  Utils::RemoveAllChildren(now->GetTransform(), true);
  EXPECT_EQ(now->GetTransform()->GetChildCount(), 0);
  for (auto& child : children) EXPECT_FALSE(child);

  // A null parent must be tolerated; returning at all is the check.
  Utils::RemoveAllChildren(nullptr, true);
  Utils::DestroyChildren(nullptr);

  children.clear();
  engine::GameObject* third = ParentWithChildren(2);
  // Takes no flag and always waits for the frame to end, so both tiles are still counted before
  // the step.
  Utils::DestroyChildren(third->GetTransform());
  EXPECT_EQ(third->GetTransform()->GetChildCount(), 2);
  world.Step(0.02);
  EXPECT_EQ(third->GetTransform()->GetChildCount(), 0);
}

TEST_F(SceneHelpersTest, DelayRunCallsBackAfterItsTime) {
  engine::GameObject* owner = engine::GameObject::Create("Owner");
  auto* holder = owner->AddComponent<engine::Component>();
  int calls = 0;
  holder->StartRoutine(Utils::DelayRun(0.5f, [&] { ++calls; }));
  // Falls due during the first run below, where a missing callback must do no harm.
  holder->StartRoutine(Utils::DelayRun(0.1f, nullptr));
  world.Run(20, 0.02);  // 0.4 s
  EXPECT_EQ(calls, 0);
  // 26 frames of 0.02 s make 0.52 s, just past the delay. The 30 further frames show that the
  // callback does not repeat.
  world.Run(6, 0.02);
  EXPECT_EQ(calls, 1);
  world.Run(30, 0.02);
  EXPECT_EQ(calls, 1);
}

class ListHelpersTest : public CoreTest {};

TEST_F(ListHelpersTest, ShufflesTheSameItemsAndRepeatsWithTheSameSeed) {
  std::vector<int> start(20);
  for (int i = 0; i < 20; ++i) start[static_cast<size_t>(i)] = i;
  engine::Random::InitState(77);
  std::vector<int> first = start;
  Utils::Randomize(first);
  // Seeding again puts the generator back to the same state; without it the second shuffle would
  // continue the first one's sequence.
  engine::Random::InitState(77);
  std::vector<int> second = start;
  Utils::Randomize(second);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, start);
  // `start` is ascending, so sorting the shuffled list must give it back if nothing was lost or
  // doubled.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, start);

  std::vector<std::string> one{"only"};
  Utils::Randomize(one);
  EXPECT_EQ(one, std::vector<std::string>{"only"});
}

TEST_F(ListHelpersTest, SwapsInsideTheListOnly) {
  std::vector<int> list{1, 2, 3};
  Utils::Swap(list, 0, 2);
  EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(Utils::SwapIList(list, 1, 1), (std::vector<int>{3, 2, 1}));
  // Index 3 is one past the end and -1 is before the start. Each call logs one error and leaves
  // the list alone.
  Utils::Swap(list, 0, 3);
  Utils::Swap(list, -1, 0);
  EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(log.AtLeast(Level::Error).size(), 2u);
  // Elements of `std::vector<bool>` are proxies, not real references, so this also shows that the
  // template copes with them.
  std::vector<bool> flags{true, false};
  Utils::Swap(flags, 0, 1);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
}

TEST_F(ListHelpersTest, FindsMiddlePoints) {
  using engine::Vector3;
  EXPECT_EQ(Utils::getMiddlePoint({0, 2, 4}, {2, 4, -4}), Vector3(1, 3, 0));
  // The far end is halved towards the start until it lies within `length`: 8, 4, 2, 1, 0.5, 0.25.
  // So 5 gives 4, 3 gives 2 and 0.3 gives 0.25. Zero or a negative length gives the start itself.
  const struct {
    float length;
    Vector3 expected;
  } cases[] = {{5, {4, 0, 0}}, {4, {4, 0, 0}}, {3, {2, 0, 0}}, {1, {1, 0, 0}}, {0.3f, {0.25f, 0, 0}},
               {0, {0, 0, 0}}, {-1, {0, 0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(Utils::getMiddlePointWithLengh({0, 0, 0}, {8, 0, 0}, c.length), c.expected) << c.length;
  // Ends for inputs that halving never brings closer.
  float inf = std::numeric_limits<float>::infinity();
  // Half of infinity is still infinity. The result is ignored, as only returning matters.
  Utils::getMiddlePointWithLengh({0, 0, 0}, {inf, 0, 0}, 1);
  // The upper bound is excluded, which leaves 4 as the one possible result.
  EXPECT_EQ(Utils::Random(4, 5), 4);
}
