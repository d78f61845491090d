/*
 * Switches a settings button between its active and inactive look, with colour and picture picked
 * from two lists by state, and hands each press to a callback that receives the button itself.
 */
#include "src/ui/screens/setting_view.h"

void CustomizeButton::SetEnable(bool value) {
  enable = value;
  const std::size_t index = value ? ACTIVE : INACTIVE;
  if (engine::Image* background = CustomButton.Get()) {
    if (index < statusColor.size()) background->color = statusColor[index];
  }
  if (engine::Image* icon = ButtonIcon.Get()) {
    // A list too short for this state leaves the old sprite; sizing comes after the swap to fit
    // the new picture.
    if (index < statusIcon.size()) icon->sprite = statusIcon[index];
    if (forceNativeSize) icon->SetNativeSize();
  }
}

void CustomizeButton::OnButtonPressed() {
  if (pressedAction) pressedAction(this);
}

DW_REGISTER_COMPONENT(CustomizeButton, "CustomizeButton") {
  t.Field("CustomButton", &CustomizeButton::CustomButton);
  t.Field("ButtonIcon", &CustomizeButton::ButtonIcon);
  t.Field("forceNativeSize", &CustomizeButton::forceNativeSize);
  t.Field("statusIcon", &CustomizeButton::statusIcon);
  t.Field("statusColor", &CustomizeButton::statusColor);
  t.Method("OnButtonPressed", &CustomizeButton::OnButtonPressed);
}
