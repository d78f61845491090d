/*
 * Lets wired content call the hub's two dispatch methods by name.
 */
#include "src/core/events/events.h"

DW_REGISTER_COMPONENT(EventListener, "EventListener") {
  t.Method("DispatchResetButton", &EventListener::DispatchResetButton);
  t.Method("DispatchLanguageChanged", &EventListener::DispatchLanguageChanged);
}
