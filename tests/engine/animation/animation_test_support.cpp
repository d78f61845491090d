/*
 * Registers the test components by type name and gives Receiver's methods the names under which
 * animation events in controller files find them.
 */
#include "animation_test_support.h"

namespace animtest {

DW_REGISTER_COMPONENT(Receiver, "AnimTest.Receiver") {
  t.Method("OnEvent", &Receiver::OnEvent);
  t.Method("OnCount", &Receiver::OnCount);
  t.Method("OnShowDone", &Receiver::OnShowDone);
  t.Method("OnHideDone", &Receiver::OnHideDone);
  t.Method("OnStartPlayingAnimShow", &Receiver::OnStartPlayingAnimShow);
  t.Method("OnEndPlayingAnimShow", &Receiver::OnEndPlayingAnimShow);
  t.Method("OnStartPlayingAnimHide", &Receiver::OnStartPlayingAnimHide);
  t.Method("OnEndPlayingAnimHide", &Receiver::OnEndPlayingAnimHide);
}

// Registers no methods, so events pass it by.
DW_REGISTER_COMPONENT(Tint, "AnimTest.Tint") {}

}  // namespace animtest
