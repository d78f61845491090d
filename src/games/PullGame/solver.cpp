#include <algorithm>

#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"
#include "src/games/PullGame/rehearsal.h"

namespace PullGame {

namespace {
// Presses land this far left of the stick's centre, on the bar, so the drag
// stays on screen.
constexpr float PRESS_OFFSET = 0.5f;
}  // namespace

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // Named, not a temporary in the co_await: g++ 12 destroys the captures of
  // such a temporary twice.
  const engine::WaitUntil ready{[ref] {
    const Game* g = ref.Get();
    return !g || g->HasEnd() || (g->IsRunning() && g->HasReady());
  }};
  co_await ready;
  Game* g = ref.Get();
  if (!g || g->HasEnd()) co_return;
  co_await engine::NextFrame{};
  g = ref.Get();
  if (!g || g->HasEnd()) co_return;

  std::vector<engine::Ref<StickItem>> sticks;
  for (StickItem* stick : g->Sticks())
    if (!stick->isDeath) sticks.emplace_back(stick);
  const engine::Scene* scene = g->GetGameObject()->GetScene();
  if (!scene || scene->GetName().empty()) {
    platform::log::Warning("Pull: solver finds no level scene to rehearse; pulling from the top down");
    plan = TopDownOrder(*g);
  } else {
    plan = BestOrder(scene->GetName(), g, TopDownOrder(*g));
  }

  for (int index : plan) {
    engine::Ref<StickItem> stick = sticks[static_cast<size_t>(index)];
    for (int attempt = 0; attempt < 20 && stick && !stick->isDeath; ++attempt) {
      // Rest first, as the rehearsal did.
      float waited = 0;
      const engine::WaitUntil rested{[ref, &waited] {
        waited += engine::Time::DeltaTime();
        const Game* live = ref.Get();
        return !live || live->HasEnd() || waited >= PullTiming::MAX_WAIT ||
               (waited >= PullTiming::MIN_WAIT && IsSettled(*live));
      }};
      co_await rested;
      g = ref.Get();
      if (!g || g->HasEnd()) co_return;
      if (!stick) break;
      const engine::Vector3 centre = stick->GetTransform()->GetPosition();
      const engine::Vector3 from = centre - engine::Vector3{PRESS_OFFSET, 0.0f, 0.0f};
      const engine::Vector3 to = from + engine::Vector3{PullTiming::PULL_LENGTH, 0.0f, 0.0f};
      co_await Drag(ScreenPoint(from), ScreenPoint(to), PullTiming::PULL_FRAMES);
      co_await engine::NextFrame{};
      // A stick still in place: something in front (the opening dialog) took
      // the press; try again.
    }
  }
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::Solver, "PullGame.Solver") {}

DW_REGISTER_SOLVER("Pull", PullGame::Solver);
