// How the solver reads the gauge: the windows of a clip, its prediction one
// frame ahead against what the animator then does, and the shipped levels
// won with every seed.

#include <filesystem>

#include "platform/log/log.h"
#include "tests/src/games/PunchFruitGame/punch_fixture.h"

namespace punchtest {
namespace {

using PunchFruitGame::GaugeReading;
using PunchFruitGame::PerfectWindows;
using PunchFruitGame::Window;

// An OnPerfectOn event starts a window and the next OnPerfectOff ends it. A closing with nothing
// open is dropped, an opening with no closing lasts to the clip's end, and other event names add
// no window.
TEST(PunchWindows, AreTheSpansFromEachOpeningToTheNextClosing) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, const char*>> events;
    std::vector<Window> windows;
  };
  const Case cases[] = {
      {"two windows", {{0.2f, "OnPerfectOn"}, {0.4f, "OnPerfectOff"}, {1.2f, "OnPerfectOn"}, {1.5f, "OnPerfectOff"}},
       {{0.2f, 0.4f}, {1.2f, 1.5f}}},
      {"left open to the clip's end", {{1.0f, "OnPerfectOn"}}, {{1.0f, 2.0f}}},
      {"a closing without an opening", {{0.1f, "OnPerfectOff"}, {0.5f, "OnPerfectOn"}, {0.7f, "OnPerfectOff"}},
       {{0.5f, 0.7f}}},
      {"other events", {{0.3f, "OnStep"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::AnimationClip clip;
    // The second case rests on this length: its only opening, at 1.0, has no closing, so its
    // window must end at 2.0.
    clip.length = 2.0f;
    for (const auto& [time, name] : c.events) clip.events.push_back({time, name, {}});
    EXPECT_EQ(PerfectWindows(clip), c.windows);
  }
}

TEST(PunchWindows, ThePredictionWrapsALoopingClipAndStopsAtTheEndOfAnother) {
  // At rate 1.5 a look 0.1 s ahead covers 0.15 s of the clip, so 1.9 becomes 2.05, past the 2.0
  // length.
  GaugeReading gauge{.time = 1.9f, .length = 2.0f, .rate = 1.5f, .loop = true, .windows = {{0.02f, 0.2f}}};
  EXPECT_TRUE(gauge.InsideAfter(0.1f, 0.01f)) << "1.9 + 0.15 wraps to 0.05";
  // The wrapped time 0.05 lies 0.03 after the opening at 0.02, so a margin of 0.01 accepts it and
  // one of 0.04 refuses it.
  EXPECT_FALSE(gauge.InsideAfter(0.1f, 0.04f)) << "too close to the opening";
  gauge.loop = false;
  // Without looping the time stays at the end, 2.0, outside 0.02 to 0.2, so the answer is no even
  // with a margin of zero.
  EXPECT_FALSE(gauge.InsideAfter(0.1f, 0.0f));
}

// Each parameter pairs a gauge controller's name with the animator speed to run it at.
class PunchGauge : public PunchTest, public ::testing::WithParamInterface<std::pair<const char*, float>> {};

// Whenever the solver would tap, the tap finds the window open; and it finds
// a frame to tap in every pass through a window.
TEST_P(PunchGauge, ThePredictionOneFrameAheadAgreesWithTheAnimator) {
  const auto [controller, speed] = GetParam();
  ASSERT_NE(Make(100, std::string("PunchFruitGame/Animations/") + controller), nullptr);
  // Set before the first step, so the whole run plays at the speed under test.
  Gauge()->speed = speed;
  Begin();
  // Seven frames go by first, because the loop below needs ReadGauge to succeed from its first
  // frame on.
  Run(0.14);
  // The margin comes from a real Solver component, so the test follows the solver's own setting
  // when that changes.
  const float margin = engine::GameObject::Create("Bot")->AddComponent<PunchFruitGame::Solver>()->edgeMargin;
  GaugeReading gauge;
  int taps = 0, wrong = 0, passes = 0;
  bool wasPerfect = false;
  for (int frame = 0; frame < 300; ++frame) {
    ASSERT_TRUE(PunchFruitGame::ReadGauge(*game_, gauge));
    // The prediction is made before the step and judged after it. The margin counts in frames, so
    // it is turned into clip time: at a rate of 1.5 one frame is 0.03 s of the clip. The loop only
    // counts the taps it would make.
    const bool tap = gauge.InsideAfter(static_cast<float>(DT), margin * static_cast<float>(DT) * gauge.rate);
    world_->Step(DT);
    taps += tap;
    wrong += tap && !game_->isPerfect;
    // Counts only the change from closed to open, so a window that stays open for several frames
    // is one pass.
    passes += game_->isPerfect && !wasPerfect;
    wasPerfect = game_->isPerfect;
  }
  EXPECT_EQ(wrong, 0);
  // The 300 frames last 6 s. Requiring three passes keeps the checks from succeeding on a gauge
  // that hardly opens.
  EXPECT_GE(passes, 3);
  EXPECT_GE(taps, passes);
}

// The narrow gauge runs at two speeds because a faster needle spends fewer frames in the window,
// which leaves the prediction less room.
INSTANTIATE_TEST_SUITE_P(Controllers, PunchGauge,
                         ::testing::Values(std::pair{"GaugeWide", 1.0f}, std::pair{"GaugeOffset", 1.25f},
                                           std::pair{"GaugeNarrow", 1.5f}, std::pair{"GaugeNarrow", 2.0f}));

class PunchLevel : public PunchTest {
 protected:
  static std::vector<std::string> Levels() {
    return BaseGame::LevelsOf("PunchFruit");
  }
  // Whether the needle stands over the zone, as the player sees the gauge.
  bool NeedleInZone() const {
    // Needle and zone are both children of the gauge, so their local x positions can be compared
    // directly.
    engine::Transform* gauge = Gauge()->GetTransform();
    const float x = gauge->Find("Needle")->GetLocalPosition().x;
    engine::Transform* zone = gauge->Find("Zone");
    // The zone's x scale is taken as its full width, so it reaches half of that to either side of
    // its position.
    const float half = zone->GetLocalScale().x / 2;
    return x >= zone->GetLocalPosition().x - half - 1e-3f && x <= zone->GetLocalPosition().x + half + 1e-3f;
  }
};

TEST_F(PunchLevel, EveryShippedLevelIsWonByItsSolverWithEverySeedWithoutAFailedTap) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      // The capture starts before the world is built, so warnings from loading count as well as
      // those from play.
      platform::log::Capture log;
      NewWorld(seed);
      ASSERT_TRUE(engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive));
      // One frame runs before the game is looked up and begun, as Begin does for the small level.
      world_->Step(DT);
      game_ = engine::FindObjectOfType<Game>();
      ASSERT_NE(game_, nullptr);
      ASSERT_NE(game_->shake.Get(), nullptr);
      ASSERT_TRUE(game_->objConfesti);
      // The fruits are collected while still kinematic; the same pointers are used after the win
      // to check that each body has been let go.
      const auto fruits = game_->tfFood->GetGameObject()->GetComponentsInChildren<PunchFruitGame::FoodItem>();
      ASSERT_GE(fruits.size(), 3u);
      for (const auto* fruit : fruits) EXPECT_TRUE(fruit->GetGameObject()->GetComponent<engine::Rigidbody>()->isKinematic);

      game_->BeginGame(false);
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      bool failed = false, zoneAgrees = true;
      RunUntil([&] {
        // Latched every frame, because isWaiting may be over again by the time the game ends.
        failed = failed || game_->isWaiting;
        // Needle and window are compared only while the gauge is active and in its Run state and
        // the game is not complete.
        if (!game_->isComplete && Gauge()->GetGameObject()->IsActiveSelf() && Gauge()->IsInState("Run"))
          zoneAgrees = zoneAgrees && (game_->isPerfect == NeedleInZone());
        return game_->HasEnd();
      }, 60);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(game_->GetScore(), game_->CompleteScore);
      EXPECT_FALSE(failed) << "every tap landed in the window";
      EXPECT_TRUE(zoneAgrees) << "the needle is over the zone exactly while the window is open";
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      for (const auto* fruit : fruits) EXPECT_FALSE(fruit->GetGameObject()->GetComponent<engine::Rigidbody>()->isKinematic);
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace punchtest
