/*
 * Steps a number up and down between fixed bounds and raises it on NumberPickEvent when confirmed.
 * Stepping changes only the field and its label, so listeners hear nothing until OnConfirm.
 */
#include <algorithm>

#include "src/ui/screens/screens.h"

void NumberPickView::OnNext() {
  // At MAX_NUMBER a further press leaves the number as it is; OnBack stops at MIN_NUMBER in the
  // same way.
  number = std::min(number + 1, MAX_NUMBER);
  ShowNumber();
}

void NumberPickView::OnBack() {
  number = std::max(number - 1, MIN_NUMBER);
  ShowNumber();
}

void NumberPickView::OnConfirm() {
  if (IntEvent* channel = NumberPickEvent.Get()) channel->Raise(number);
}

void NumberPickView::OnTriggerWin(bool isWin) {
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger(isWin ? "Win" : "Lose");
}

void NumberPickView::ShowNumber() {
  if (engine::Text* label = _lNumber.Get()) label->text = std::to_string(number);
}

DW_REGISTER_COMPONENT(NumberPickView, "NumberPickView") {
  t.Base<UIView>();
  t.Field("_lNumber", &NumberPickView::_lNumber);
  t.Field("NumberPickEvent", &NumberPickView::NumberPickEvent);
  t.Field("_anim", &NumberPickView::_anim);
  t.Field("number", &NumberPickView::number);
  t.Method("OnNext", &NumberPickView::OnNext);
  t.Method("OnBack", &NumberPickView::OnBack);
  t.Method("OnConfirm", &NumberPickView::OnConfirm);
  t.Method("OnTriggerWin", &NumberPickView::OnTriggerWin);
}
