#include <algorithm>

#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/games/PopCornGame/PopCornGame.h"

namespace PopCornGame {

int Solver::LitLines(const Game& game) {
  int lit = 0;
  for (const engine::Ref<LineItem>& line : game.listLine)
    if (line && line->GetCorrect()) ++lit;
  return lit;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // The pop button: the object whose press is wired to the game's OnClickMe.
  engine::Transform* button = nullptr;
  for (engine::EventTrigger* trigger : engine::FindObjectsOfType<engine::EventTrigger>())
    for (const engine::EventTrigger::Entry& entry : trigger->triggers)
      for (const engine::WiredCall& call : entry.callback.Calls())
        if (entry.eventID == engine::EventTriggerType::PointerDown && call.target.Get() == &game && call.method &&
            call.method->name == "OnClickMe")
          button = trigger->GetTransform();
  if (!button) {
    platform::log::Warning("PopCorn: solver finds no pop button wired to OnClickMe");
    co_return;
  }
  const engine::Vector2 press = ScreenPoint(button->GetPosition());
  float burst = burstTime;
  int litBefore = 0;
  for (;;) {
    const engine::WaitUntil ready{[ref] {
      Game* g = ref.Get();
      return !g || g->HasEnd() || (g->IsRunning() && g->hud && !g->IsChecking() && !g->AllLinesLit());
    }};
    co_await ready;
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    // A heap that lit another line since the last burst is close to the
    // next one: start small again; one that did not grows the burst.
    const int lit = LitLines(*g);
    burst = lit > litBefore ? burstTime : std::min(burst * 2.0f, maxBurstTime);
    litBefore = lit;
    PointerDown(press);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (!g->isHold) {
      // Something in front of the button (the opening dialog) took the press.
      PointerUp(press);
      co_await engine::WaitForSeconds{0.2f};
      continue;
    }
    // A burst ends early once every line shows lit: what is still falling
    // is enough, or the next check tells.
    const double until = engine::Time::GetTimeDouble() + burst;
    const engine::WaitUntil done{[ref, until] {
      Game* h = ref.Get();
      return !h || h->HasEnd() || h->AllLinesLit() || engine::Time::GetTimeDouble() >= until;
    }};
    co_await done;
    PointerUp(press);
    co_await engine::WaitForSeconds{settleTime};
  }
}

}  // namespace PopCornGame

DW_REGISTER_COMPONENT(PopCornGame::Solver, "PopCornGame.Solver") {
  t.Field("settleTime", &PopCornGame::Solver::settleTime);
  t.Field("burstTime", &PopCornGame::Solver::burstTime);
  t.Field("maxBurstTime", &PopCornGame::Solver::maxBurstTime);
}

DW_REGISTER_SOLVER("PopCorn", PopCornGame::Solver);
