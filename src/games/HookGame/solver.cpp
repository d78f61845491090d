#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/HookGame/HookGame.h"

namespace HookGame {

namespace {

constexpr float PI = 3.14159265358979f;
// Candidate angles either side of the current one.
constexpr int CANDIDATES = 180;
// How near the tip (track units) the leading ring must be before the tip's
// place over the goal counts.
constexpr float TIP_REACH = 3.0f;
// The most the finger turns in one frame: under the track's own limit at a
// 0.02 s step, so nothing of the finger's motion is dropped.
constexpr float FINGER_STEP = 0.025f;
// Least speed (units per second) a ring is taken to leave the tip with.
constexpr float LEAVE_SPEED = 1.0f;

// The goal zone: the first trigger on the "HitBox" layer.
bool FindGoal(float& minX, float& maxX, float& top) {
  const int layer = engine::LayerMask::NameToLayer("HitBox");
  for (engine::BoxCollider* box : engine::FindObjectsOfType<engine::BoxCollider>()) {
    if (!box->isTrigger || box->GetGameObject()->GetLayer() != layer) continue;
    const engine::Bounds b = box->GetBounds();
    minX = b.GetMin().x;
    maxX = b.GetMax().x;
    top = b.GetMax().y;
    return true;
  }
  return false;
}

}  // namespace

float Solver::TargetAngle(const Game& game, float goalMinX, float goalMaxX, float goalTop) const {
  const std::vector<Ring*> threaded = game.ThreadedRings();
  if (threaded.empty()) return game.curRailAngle;
  const Ring* lead = threaded.back();
  const float length = game.track.Length();
  const float toTip = length - lead->railDistance;
  const float gravity = std::max(1.0f, -engine::Physics::GetGravity().y);
  const float want = slope * PI / 180.0f;
  float best = game.curRailAngle, bestCost = 1e30f;
  for (int i = -CANDIDATES; i <= CANDIDATES; ++i) {
    const float angle = game.curRailAngle + PI * static_cast<float>(i) / CANDIDATES;
    engine::Vector3 dir;
    game.PathWorld(lead->railDistance, angle, &dir);
    // The slope down the wire towards the tip, and how far it is from the one wanted.
    const float down = std::asin(std::clamp(-dir.y, -1.0f, 1.0f));
    // Any slope in a band about the one wanted will do; outside it the
    // ring creeps or races.
    float cost = std::max(0.0f, std::fabs(down - want) - 0.25f) * 4.0f;
    if (toTip < TIP_REACH) {
      engine::Vector3 tipDir;
      const engine::Vector3 tip = game.PathWorld(length, angle, &tipDir);
      // Where a ring leaving the tip comes down on the goal's top.
      const float drop = std::max(0.0f, tip.y - goalTop);
      const float fall = std::sqrt(2.0f * drop / gravity);
      const float speed = std::max(LEAVE_SPEED, lead->railSpeed);
      const float landX = tip.x + tipDir.x * speed * fall;
      const float middle = 0.5f * (goalMinX + goalMaxX), half = 0.5f * (goalMaxX - goalMinX);
      const float miss = std::max(0.0f, std::fabs(landX - middle) - 0.5f * half);
      const float weight = 1.0f;
      cost += miss * 6.0f * weight;
      // The tip must point down enough for the ring to leave at all.
      const float tipDown = std::asin(std::clamp(-tipDir.y, -1.0f, 1.0f));
      if (tipDown < 0.15f) cost += (0.15f - tipDown) * 8.0f * weight;
      if (drop <= 0) cost += 10.0f;
    }
    cost += std::fabs(angle - game.curRailAngle) * 0.05f;
    if (cost < bestCost) bestCost = cost, best = angle;
  }
  return best;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  const engine::WaitUntil running{[ref] {
    Game* g = ref.Get();
    return !g || g->IsRunning() || g->HasEnd();
  }};
  co_await running;
  float goalMinX = -1, goalMaxX = 1, goalTop = -3;
  if (!FindGoal(goalMinX, goalMaxX, goalTop)) platform::log::Warning("Hook: solver finds no goal zone; aims below the centre");
  for (;;) {
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    // Press beside the track and move a little so the drag begins.
    const engine::Vector3 pivot = g->Pivot();
    float finger = PI * 0.5f;
    auto around = [&](float a, float r) { return ScreenPoint(pivot + r * engine::Vector3{std::cos(a), std::sin(a), 0.0f}); };
    auto at = [&](float a) { return around(a, fingerRadius); };
    PointerDown(at(finger));
    // The drag begins once the finger has moved past the input's drag
    // threshold, which is counted in pixels, so how many opening moves it
    // takes depends on how large the view is drawn (smaller with the ad
    // banner up). Moving straight out from the centre turns nothing, so
    // the track starts where it stands whichever move begins the drag.
    for (int i = 1; i <= 3; ++i) {
      co_await engine::NextFrame{};
      PointerMove(around(finger, fingerRadius + 0.25f * static_cast<float>(i)));
    }
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (!g->isDragging) {
      // Something in front of the zone (the opening dialog) took the press.
      PointerUp(at(finger));
      co_await engine::WaitForSeconds{0.2f};
      continue;
    }
    while ((g = ref.Get()) && !g->HasEnd() && g->isDragging) {
      // Slower as the leading ring nears the tip: a track still swinging
      // when the ring leaves would fling it past the goal.
      const std::vector<Ring*> threaded = g->ThreadedRings();
      const float toTip = threaded.empty() ? TIP_REACH : g->track.Length() - threaded.back()->railDistance;
      const float most = FINGER_STEP * std::clamp(toTip / 1.5f, 0.2f, 1.0f);
      const float turn = std::clamp(TargetAngle(*g, goalMinX, goalMaxX, goalTop) - g->curRailAngle, -most, most);
      finger += turn;
      PointerMove(at(finger));
      co_await engine::NextFrame{};
    }
    PointerUp(at(finger));
    co_await engine::NextFrame{};
  }
}

}  // namespace HookGame

DW_REGISTER_COMPONENT(HookGame::Solver, "HookGame.Solver") {
  t.Field("fingerRadius", &HookGame::Solver::fingerRadius);
  t.Field("slope", &HookGame::Solver::slope);
}

DW_REGISTER_SOLVER("Hook", HookGame::Solver);
