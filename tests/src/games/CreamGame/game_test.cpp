// The cream rules on the packaged levels: the spiral's slots, the dollop
// clock across presses and releases, the full cone waiting for a press, the
// pass threshold with the count-up, and the closing spin.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/CreamGame/cream_fixture.h"

namespace creamtest {
namespace {

// A clock of 0.09 s never lands on a frame boundary at 20 ms frames: a
// dollop, then five frames of running down, then the next dollop.
constexpr float CLOCK = 0.09f;

// Adds up what the game raises on its score channel.
class ScoreTally : public EventReceiver<int> {
 public:
  int total = 0;
  void OnEventRaised(const int& value) override { total += value; }
};

std::vector<CreamDisplay*> Dollops(Game* game) {
  std::vector<CreamDisplay*> out;
  for (const engine::Ref<CreamGame::GameItem>& item : game->GetGameItems())
    if (auto* d = dynamic_cast<CreamDisplay*>(item.Get())) out.push_back(d);
  return out;
}

TEST_F(CreamTest, TheSpiralRunsFromTheWideBottomRingToTheNarrowTop) {
  const struct {
    const char* level;
    int slots;
  } cases[] = {{"Cream_1", 160}, {"Cream_2", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_NE(Load(c.level), nullptr);
    const int n = game_->SlotCount();
    ASSERT_EQ(n, c.slots);
    ASSERT_EQ(static_cast<int>(game_->_listPosition.size()), n);
    ASSERT_EQ(game_->SlotsPerRing(), 40);
    EXPECT_EQ(game_->CompleteScore, n) << "the progress bar's whole";
    engine::Transform* axis = game_->tfCream.Get();
    const auto local = [&](int k) { return axis->InverseTransformPoint(game_->_listPosition[static_cast<size_t>(k)]); };
    const auto radius = [&](int k) { return std::hypot(local(k).x, local(k).z); };
    const float top = (game_->round - 1.0f) * game_->height;
    const int ks[] = {0, 1, 39, 40, n / 2, n - 1};
    for (int k : ks) {
      SCOPED_TRACE(k);
      const float share = static_cast<float>(k) / static_cast<float>(n);
      EXPECT_NEAR(local(k).y, top * share, 1e-3f);
      EXPECT_NEAR(radius(k), game_->MaxRad - (game_->MaxRad - game_->MinRad) * share, 1e-3f);
      // Each slot faces outward at k * 9 degrees about the axis.
      const float yaw = std::atan2(local(k).x, local(k).z) * 180.0f / 3.14159265f;
      EXPECT_NEAR(std::remainder(yaw - 9.0f * static_cast<float>(k % 40), 360.0f), 0.0f, 0.05f);
    }
    // One ring up, the same angle: slot 40 sits straight over slot 0.
    EXPECT_NEAR(std::atan2(local(40).x, local(40).z), std::atan2(local(0).x, local(0).z), 1e-3f);
    EXPECT_GT(local(40).y, local(0).y);
  }
}

TEST_F(CreamTest, TheTargetPictureShowsEveryBandWithItsShapeMark) {
  ASSERT_NE(Load("Cream_3"), nullptr);
  const std::vector<CreamDisplay*> bands = game_->objObjective->GetComponentsInChildren<CreamDisplay>();
  ASSERT_EQ(bands.size(), game_->_listPercent.size());
  float below = -1e9f;
  for (size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE(i);
    const int id = game_->_listPercent[i].colorID;
    EXPECT_EQ(bands[i]->ColorID, id);
    for (size_t m = 0; m < bands[i]->listObjMark.size(); ++m)
      EXPECT_EQ(bands[i]->listObjMark[m]->IsActiveInHierarchy(), static_cast<int>(m) == id) << "mark " << m;
    auto* body = bands[i]->listObjColor[0]->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(body->GetSharedMaterial()->GetColor(), Button(id)->FlavourColor());
    const float y = bands[i]->GetTransform()->GetPosition().y;
    EXPECT_GT(y, below) << "bands stack bottom first";
    below = y;
  }
}

enum class Op { Press, Release, Frames };
struct ClockStep {
  Op op;
  int arg;  // the flavour for Press and Release, the frame count for Frames
};
struct ClockCase {
  const char* name;
  std::vector<ClockStep> steps;
  std::vector<int> laid;
};

TEST_F(CreamTest, TheDollopClockNeitherSkipsNorDoublesASlotAcrossReleases) {
  const ClockCase cases[] = {
      {"a press lays at once when the clock has run out", {{Op::Press, 0}, {Op::Frames, 1}}, {0}},
      {"holding lays one dollop per clock", {{Op::Press, 0}, {Op::Frames, 13}}, {0, 0, 0}},
      {"no dollop before the clock runs out again", {{Op::Press, 0}, {Op::Frames, 6}}, {0}},
      {"the clock stands still while nothing is held",
       {{Op::Press, 0}, {Op::Frames, 3}, {Op::Release, 0}, {Op::Frames, 40}}, {0}},
      {"the next press goes on from the remainder",
       {{Op::Press, 0}, {Op::Frames, 3}, {Op::Release, 0}, {Op::Frames, 40}, {Op::Press, 1}, {Op::Frames, 4}}, {0, 1}},
      {"and not a frame sooner",
       {{Op::Press, 0}, {Op::Frames, 3}, {Op::Release, 0}, {Op::Frames, 40}, {Op::Press, 1}, {Op::Frames, 3}}, {0}},
      {"taps of one frame add up to one clock",
       {{Op::Press, 0}, {Op::Frames, 1}, {Op::Release, 0},
        {Op::Press, 1}, {Op::Frames, 1}, {Op::Release, 1}, {Op::Press, 0}, {Op::Frames, 1}, {Op::Release, 0},
        {Op::Press, 1}, {Op::Frames, 1}, {Op::Release, 1}, {Op::Press, 0}, {Op::Frames, 1}, {Op::Release, 0},
        {Op::Press, 1}, {Op::Frames, 1}, {Op::Release, 1}, {Op::Press, 0}, {Op::Frames, 1}, {Op::Release, 0}},
       {0, 0}},
      {"switching flavours between dollops",
       {{Op::Press, 0}, {Op::Frames, 7}, {Op::Release, 0}, {Op::Press, 1}, {Op::Frames, 6}, {Op::Release, 1},
        {Op::Press, 0}, {Op::Frames, 6}},
       {0, 0, 1, 0}},
      {"another button's exit does not stop the pour",
       {{Op::Press, 0}, {Op::Frames, 1}, {Op::Release, 1}, {Op::Frames, 6}}, {0, 0}},
      {"a press on a second button takes over the pour",
       {{Op::Press, 0}, {Op::Frames, 1}, {Op::Press, 1}, {Op::Frames, 6}}, {0, 1}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("Cream_1"), nullptr);
    game_->stepWaiting = CLOCK;
    auto* tally = game_->GetGameObject()->AddComponent<ScoreTally>();
    ASSERT_NE(game_->ScoreEvent.Get(), nullptr);
    game_->ScoreEvent->RegisterListener(tally);
    for (const ClockStep& s : c.steps) {
      switch (s.op) {
        case Op::Press: Press(s.arg); break;
        case Op::Release: Release(s.arg); break;
        case Op::Frames: Frames(s.arg); break;
      }
    }
    EXPECT_EQ(game_->_listCreamColor, c.laid);
    EXPECT_EQ(game_->currentPos, static_cast<int>(c.laid.size()));
    EXPECT_EQ(tally->total, static_cast<int>(c.laid.size())) << "the progress bar moves one step per dollop";
    game_->ScoreEvent->UnregisterListener(tally);
    // Every dollop flies to its own slot, in order, in its flavour.
    Release(0);
    Release(1);
    Frames(60);
    const std::vector<CreamDisplay*> dollops = Dollops(game_);
    ASSERT_EQ(dollops.size(), c.laid.size());
    for (size_t k = 0; k < dollops.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(dollops[k]->ColorID, c.laid[k]);
      const engine::Vector3 at = dollops[k]->GetTransform()->GetPosition(), slot = game_->_listPosition[k];
      EXPECT_NEAR(at.x, slot.x, 1e-4f);
      EXPECT_NEAR(at.y, slot.y, 1e-4f);
      EXPECT_NEAR(at.z, slot.z, 1e-4f);
      EXPECT_NEAR(dollops[k]->GetTransform()->GetEulerAngles().z, 0.0f, 1e-2f) << "the landing turn ends upright";
      for (size_t m = 0; m < dollops[k]->listObjMark.size(); ++m)
        EXPECT_EQ(dollops[k]->listObjMark[m]->IsActiveInHierarchy(), static_cast<int>(m) == c.laid[k]);
    }
  }
}

TEST_F(CreamTest, AFullConeWaitsForThePressThatStartsTheGradingWithoutADollop) {
  ASSERT_NE(Load("Cream_1"), nullptr);
  game_->stepWaiting = CLOCK;
  const int n = game_->SlotCount();
  Press(0);
  ASSERT_TRUE(RunUntil([&] { return game_->currentPos == n; }, 60));
  Release(0);  // right after the last slot
  Frames(100);
  EXPECT_FALSE(game_->isChecking);
  EXPECT_EQ(game_->grade, -1);
  EXPECT_EQ(game_->currentPos, n);
  EXPECT_TRUE(game_->IsRunning());

  Press(1);
  // The clock was wound at the last dollop; it runs down before the check.
  Frames(5);
  EXPECT_FALSE(game_->isChecking);
  Frames(1);
  EXPECT_TRUE(game_->isChecking);
  EXPECT_EQ(static_cast<int>(game_->_listCreamColor.size()), n);
  EXPECT_EQ(Dollops(game_).size(), static_cast<size_t>(n));
  // The whole cone in the first of two halves: (80 + 20) * 100 / 160.
  EXPECT_EQ(game_->grade, 62);

  // Buttons are ignored from now on.
  Release(1);
  Press(0);
  EXPECT_FALSE(game_->IsHold());
}

struct EndCase {
  const char* name;
  int passPercent;
  int firstHalf;  // dollops of the first flavour at the bottom; the rest are the second
  int grade;
  bool won;
};

TEST_F(CreamTest, TheGradeCountsUpInEvensAndWinsFromThePassPercentOn) {
  // Cream_1: 160 slots, halves of flavours 0 and 1.
  const EndCase cases[] = {
      {"a perfect cone", 100, 80, 100, true},
      {"every cone wins without a threshold", 0, 160, 62, true},
      {"exactly the threshold wins", 62, 160, 62, true},
      {"one under the threshold loses", 63, 160, 62, false},
      {"an odd final grade after the even steps", 0, 150, 68, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("Cream_1"), nullptr);
    game_->passPercent = c.passPercent;
    const int n = game_->SlotCount();
    // The cone as if poured: the grading reads only the laid flavours.
    game_->_listCreamColor.assign(static_cast<size_t>(n), 1);
    std::fill_n(game_->_listCreamColor.begin(), c.firstHalf, 0);
    game_->currentPos = n;
    Press(0);
    std::vector<std::string> shown;
    ASSERT_TRUE(RunUntil([&] {
      const std::string text = PercentText();
      if (!text.empty() && (shown.empty() || shown.back() != text)) shown.push_back(text);
      return game_->HasEnd();
    }, 20));
    EXPECT_EQ(game_->grade, c.grade);
    EXPECT_EQ(game_->HasWon(), c.won);
    EXPECT_EQ(game_->objConfesti->IsActiveInHierarchy(), c.won);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::to_string(c.grade) + "%");
    // 0%, 2%, 4%, ... up to the last even value at or below the grade, then the grade.
    std::vector<std::string> expected;
    for (int v = 0; v <= c.grade; v += 2) expected.push_back(std::to_string(v) + "%");
    if (c.grade % 2) expected.push_back(std::to_string(c.grade) + "%");
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(CreamTest, TheMachineClearsAwayAndTheFinishedIceCreamSpins) {
  ASSERT_NE(Load("Cream_1"), nullptr);
  engine::Animator* spin = game_->_iceRotate.Get();
  ASSERT_NE(spin, nullptr);
  engine::Transform* ice = spin->GetTransform();
  EXPECT_FALSE(spin->IsEnabled());
  EXPECT_GT(ice->GetPosition().z, 0.1f) << "the cone starts back under the nozzle";
  EXPECT_FALSE(game_->objTopup->IsActiveInHierarchy());
  const int n = game_->SlotCount();
  game_->_listCreamColor.assign(static_cast<size_t>(n), 0);
  game_->currentPos = n;
  Press(0);
  ASSERT_TRUE(RunUntil([&] { return game_->HasEnd(); }, 20));
  EXPECT_TRUE(spin->IsEnabled());
  EXPECT_NEAR(ice->GetPosition().z, 0.0f, 1e-4f);
  EXPECT_FALSE(game_->objTable->IsActiveSelf());
  EXPECT_FALSE(game_->objButton->IsActiveSelf());
  EXPECT_TRUE(game_->objTopup->IsActiveInHierarchy());
  EXPECT_NEAR(game_->tfPipe->GetLocalPosition().y, Game::PIPE_UP, 1e-4f);
  // The topping sits on the axis, above the top slot.
  const engine::Vector3 top = game_->objTopup->GetTransform()->GetPosition(), axis = game_->tfCream->GetPosition();
  EXPECT_NEAR(top.x, axis.x, 1e-4f);
  EXPECT_NEAR(top.z, axis.z, 1e-4f);
  EXPECT_GT(top.y, game_->_listPosition.back().y);
  // It keeps turning after the win.
  const engine::Vector3 forward = ice->Forward();
  Frames(10);
  const engine::Vector3 now = ice->Forward();
  EXPECT_LT(forward.x * now.x + forward.y * now.y + forward.z * now.z, 0.999f);
}

}  // namespace
}  // namespace creamtest
