/*
 * Plays the game by prediction instead of reaction. PerfectWindows turns the clip's events into
 * time spans, ReadGauge combines them with the animator's current position and speed, and
 * InsideAfter tells where the needle will be when a tap lands. Solver::Play repeats this every
 * frame and looks the game up again after each wait, because the level may be gone by then.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/log.h"
#include "src/core/comfort/comfort.h"
#include "src/games/PunchFruitGame/PunchFruitGame.h"

namespace PunchFruitGame {

std::vector<Window> PerfectWindows(const engine::AnimationClip& clip) {
  std::vector<Window> windows;
  bool open = false;
  float from = 0;
  // Relies on the events being in time order. A repeated opening keeps the first time and a
  // closing without an opening is dropped: on 0.2, on 0.3, off 0.5 gives one window, 0.2 to 0.5.
  for (const engine::AnimationEvent& event : clip.events) {
    if (event.function == "OnPerfectOn" && !open) {
      open = true;
      from = event.time;
    } else if (event.function == "OnPerfectOff" && open) {
      open = false;
      windows.push_back({from, event.time});
    }
  }
  if (open) windows.push_back({from, clip.length});
  return windows;
}

bool GaugeReading::InsideAfter(float dt, float margin) const {
  if (length <= 0) return false;
  float next = time + dt * rate;
  // The second fmod brings negative times back into the pass: with length 1, -0.2 becomes 0.8, and
  // 1.3 becomes 0.3.
  if (loop) next = std::fmod(std::fmod(next, length) + length, length);
  else if (next > length || next < 0) return false;
  // A margin above half a window's width leaves nothing to hit: 0.4 to 0.5 with margin 0.06 would
  // need a time from 0.46 to 0.44.
  return std::any_of(windows.begin(), windows.end(),
                     [&](const Window& w) { return next >= w.on + margin && next <= w.off - margin; });
}

bool ReadGauge(const Game& game, GaugeReading& out) {
  const engine::Animator* gauge = game._animTime.Get();
  if (!gauge || !gauge->IsEnabled() || !gauge->GetGameObject()->IsActiveInHierarchy() || !gauge->HasController())
    return false;
  const engine::AnimatorController* controller = gauge->controller.Get();
  const int state = controller ? controller->FindState(gauge->GetCurrentStateName()) : -1;
  if (state < 0) return false;
  const engine::AnimatorState& info = controller->states[static_cast<size_t>(state)];
  if (info.clip < 0) return false;
  const engine::AnimationClip& clip = controller->clips[static_cast<size_t>(info.clip)];
  out.windows = PerfectWindows(clip);
  if (out.windows.empty() || clip.length <= 0) return false;
  out.length = clip.length;
  out.loop = info.loop;
  out.rate = std::max(gauge->speed, 0.0f) * info.speed;
  const float normalized = gauge->GetNormalizedTime();
  // For a 2 second clip, a normalized 2.25 reads as 0.5 seconds when looping, while 1.4 without
  // looping holds at the end, 2 seconds.
  out.time = info.loop ? (normalized - std::floor(normalized)) * clip.length : std::min(normalized, 1.0f) * clip.length;
  return true;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // Named, not a temporary in the co_await: g++ 12 destroys the captures of
  // such a temporary twice.
  const engine::WaitUntil running{[ref] {
    Game* g = ref.Get();
    return !g || g->HasEnd() || g->IsRunning();
  }};
  co_await running;
  // Counts over the whole level and is not reset by a good tap; with tapTries at 60, the 61st lost
  // tap ends the solver.
  int lost = 0;  // taps that neither scored nor failed
  bool tappedThisPass = false;
  GaugeReading gauge;
  for (;;) {
    co_await engine::NextFrame{};
    Game* g = ref.Get();
    if (!g || g->HasEnd() || g->isComplete) co_return;
    if (g->isWaiting || !ReadGauge(*g, gauge)) {
      tappedThisPass = false;
      continue;
    }
    // The tap lands at the start of the next frame, after the gauge has
    // advanced by this frame's time: judge where it will be then.
    // A calibrated delay judges the tap that much earlier: aim where the
    // needle was then.
    const float dt = engine::Time::DeltaTime();
    // With dt 0.02, rate 1, edgeMargin 0.3 and a delay of 0.1, this checks 0.08 seconds back with
    // 0.006 kept clear at each edge.
    const bool inside = gauge.InsideAfter(dt - Comfort::TapDelay(), edgeMargin * dt * gauge.rate);
    if (!inside) {
      tappedThisPass = false;
      continue;
    }
    // The flag stays set until the needle leaves the window or the gauge cannot be read, which
    // limits a pass to one tap.
    if (tappedThisPass) continue;
    tappedThisPass = true;
    const int before = g->GetScore();
    co_await Tap(ScreenPoint(g->GetTransform()->GetPosition()));
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    // An accepted tap shows as a changed score or as the lock of a failed one; neither means it
    // was not taken.
    if (g->GetScore() == before && !g->isWaiting && ++lost > tapTries) {
      platform::log::Warning("PunchFruitGame: the solver's taps on " + g->GetGameObject()->GetName() +
                             " are not taken; it stops");
      co_return;
    }
  }
}

}  // namespace PunchFruitGame

DW_REGISTER_COMPONENT(PunchFruitGame::Solver, "PunchFruitGame.Solver") {
  t.Field("edgeMargin", &PunchFruitGame::Solver::edgeMargin);
  t.Field("tapTries", &PunchFruitGame::Solver::tapTries);
}
DW_REGISTER_SOLVER("PunchFruit", PunchFruitGame::Solver);
