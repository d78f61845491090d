/*
 * Turns the gauge's two animation events into window edges on the owning game, writing the flag
 * and the time-stamped edge together so that immediate and delayed judgements describe the same
 * window.
 */
#include "src/games/PunchFruitGame/PunchFruitGame.h"

namespace PunchFruitGame {

void TimeItem::OnPerfectOn() {
  if (Game* owner = GetGame()) {
    owner->isPerfect = true;
    owner->perfectWindow.Open(engine::Time::GetTimeDouble());
  }
}

void TimeItem::OnPerfectOff() {
  if (Game* owner = GetGame()) {
    owner->isPerfect = false;
    owner->perfectWindow.Close(engine::Time::GetTimeDouble());
  }
}

}  // namespace PunchFruitGame

DW_REGISTER_COMPONENT(PunchFruitGame::TimeItem, "PunchFruitGame.TimeItem") {
  t.Base<PunchFruitGame::GameItem>();
  t.Method("OnPerfectOn", &PunchFruitGame::TimeItem::OnPerfectOn);
  t.Method("OnPerfectOff", &PunchFruitGame::TimeItem::OnPerfectOff);
}
