#include "animation_test_support.h"

namespace animtest {

DW_REGISTER_COMPONENT(Receiver, "AnimTest.Receiver") {
  t.Method("OnEvent", &Receiver::OnEvent);
  t.Method("OnCount", &Receiver::OnCount);
  t.Method("OnShowDone", &Receiver::OnShowDone);
  t.Method("OnHideDone", &Receiver::OnHideDone);
}

DW_REGISTER_COMPONENT(Tint, "AnimTest.Tint") {}

}  // namespace animtest
