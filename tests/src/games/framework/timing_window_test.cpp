// The timing window a tap is judged against, at the tap's time less the
// player's calibrated delay.

#include <gtest/gtest.h>

#include "src/games/framework/framework.h"

namespace {

using BaseGame::TimingWindow;

TEST(TimingWindow, TellsWhetherItWasOpenAtAnEarlierMoment) {
  TimingWindow window;
  EXPECT_FALSE(window.WasOpenAt(1.0)) << "never opened";
  window.Open(1.0);
  window.Open(1.1);  // a repeat of the state it is in is no edge
  window.Close(1.5);
  window.Open(2.0);
  struct Case {
    double time;
    bool open;
  };
  const Case cases[] = {{0.5, false}, {1.0, true}, {1.2, true}, {1.4999, true},
                        {1.5, false}, {1.9, false}, {2.0, true}, {9.0, true}};
  for (const Case& c : cases) EXPECT_EQ(window.WasOpenAt(c.time), c.open) << "at " << c.time;

  // The judgement of a tap: without a delay exactly the state as it stands.
  EXPECT_TRUE(window.Judge(true, 2.05, 0.0));
  EXPECT_FALSE(window.Judge(false, 2.05, 0.0));
  EXPECT_FALSE(window.Judge(true, 2.05, 0.1)) << "0.1 s earlier it was shut";
  EXPECT_TRUE(window.Judge(false, 1.6, 0.2)) << "0.2 s earlier it was open";
}

TEST(TimingWindow, ForgetsOldEdgesButKeepsTheirMeaning) {
  TimingWindow window;
  for (int i = 0; i < 20; ++i) {
    window.Open(i * 1.0);
    window.Close(i * 1.0 + 0.5);
  }
  window.Open(20.0);
  EXPECT_TRUE(window.WasOpenAt(19.2));
  EXPECT_FALSE(window.WasOpenAt(18.7));
  // The oldest edge kept is the closing at 16.5: before it, it was open.
  EXPECT_TRUE(window.WasOpenAt(16.2));
  window.Clear();
  EXPECT_FALSE(window.WasOpenAt(19.2));
}

}  // namespace
