#include <algorithm>

#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

namespace {
// Seconds to wait when something in front of the buttons (the opening
// dialog) took a press.
constexpr float RETRY_DELAY = 0.2f;
}  // namespace

int Solver::PlannedFlavour(const std::vector<CreamLevelData>& pattern, int index, int total) {
  if (pattern.empty()) return -1;
  const int flavour = FlavourAt(pattern, std::min(index, std::max(0, total - 1)), total);
  return flavour >= 0 ? flavour : pattern.back().colorID;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  int heldId = -1;
  engine::Vector2 last{0, 0};
  for (;;) {
    // Named, not a temporary in the co_await: g++ 12 destroys the captures
    // of such a temporary twice.
    const engine::WaitUntil ready{[ref] {
      Game* g = ref.Get();
      return !g || g->HasEnd() || g->IsRunning();
    }};
    co_await ready;
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (g->isChecking) {
      if (IsPointerHeld()) PointerUp(last);
      co_return;
    }
    const int total = static_cast<int>(g->_listPosition.size());
    int want = PlannedFlavour(g->_listPercent, g->currentPos, total);
    // The full cone only needs a held button to start the grading.
    if (g->currentPos >= total && heldId >= 0) want = heldId;
    ButtomItem* button = g->ButtonOf(want);
    if (!button) {
      const std::vector<ButtomItem*> buttons = g->Buttons();
      if (buttons.empty()) {
        platform::log::Warning("Cream: solver finds no flavour button to press");
        co_return;
      }
      button = buttons.front();
      want = button->ButtonID;
    }
    if (IsPointerHeld() && heldId == want && g->isHold) {
      co_await engine::NextFrame{};
      continue;
    }
    if (IsPointerHeld()) {
      PointerUp(last);
      heldId = -1;
      co_await engine::NextFrame{};
      continue;
    }
    engine::GameObject* cap = button->display.Get();
    last = ScreenPoint((cap ? cap->GetTransform() : button->GetTransform())->GetPosition());
    PointerDown(last);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (g->isChecking) continue;
    if (!g->isHold || g->CurrentButtonID != want) {
      // Something in front of the buttons took the press.
      PointerUp(last);
      co_await engine::WaitForSeconds{RETRY_DELAY};
      continue;
    }
    heldId = want;
  }
}

}  // namespace CreamGame

DW_REGISTER_COMPONENT(CreamGame::Solver, "CreamGame.Solver") {}

DW_REGISTER_SOLVER("Cream", CreamGame::Solver);
