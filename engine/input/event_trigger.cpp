/*
 * Forwards an object's pointer events to methods wired in data. Each handler override passes its
 * event type to Raise, which invokes the wiring of every matching entry in list order. Code can
 * add listeners to the same list through GetOrAdd.
 */
#include "engine/input/input.h"

namespace engine {

// The argument's value is unused; its type picks the overload. The table is static, so the
// returned span stays valid.
std::span<const std::pair<EventTriggerType, const char*>> EnumNames(EventTriggerType) {
  static const std::pair<EventTriggerType, const char*> names[] = {
      {EventTriggerType::PointerEnter, "PointerEnter"}, {EventTriggerType::PointerExit, "PointerExit"},
      {EventTriggerType::PointerDown, "PointerDown"},   {EventTriggerType::PointerUp, "PointerUp"},
      {EventTriggerType::PointerClick, "PointerClick"}, {EventTriggerType::BeginDrag, "BeginDrag"},
      {EventTriggerType::Drag, "Drag"},                 {EventTriggerType::EndDrag, "EndDrag"}};
  return names;
}

void EventTrigger::Entry::Fields(RecordFields<Entry>& f) {
  f.Field("eventID", &Entry::eventID);
  f.Field("callback", &Entry::callback);
}

EventWiring& EventTrigger::GetOrAdd(EventTriggerType id) {
  for (Entry& entry : triggers)
    if (entry.eventID == id) return entry.callback;
  triggers.push_back({});
  // A new entry defaults to PointerClick, so the type must be set before the wiring is handed out.
  triggers.back().eventID = id;
  return triggers.back().callback;
}

// Several entries may name the same type and all of them fire, including a matching one appended
// by a call during the loop.
void EventTrigger::Raise(EventTriggerType id, PointerEventData& eventData) {
  // By index: a call may add entries.
  for (size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i].eventID != id) continue;
    EventWiring wiring = triggers[i].callback;  // a call may rewire or destroy this trigger
    wiring.Invoke(Value(static_cast<Object*>(&eventData)));
  }
}

void EventTrigger::OnPointerEnter(PointerEventData& e) { Raise(EventTriggerType::PointerEnter, e); }
void EventTrigger::OnPointerExit(PointerEventData& e) { Raise(EventTriggerType::PointerExit, e); }
void EventTrigger::OnPointerDown(PointerEventData& e) { Raise(EventTriggerType::PointerDown, e); }
void EventTrigger::OnPointerUp(PointerEventData& e) { Raise(EventTriggerType::PointerUp, e); }
void EventTrigger::OnPointerClick(PointerEventData& e) { Raise(EventTriggerType::PointerClick, e); }
void EventTrigger::OnBeginDrag(PointerEventData& e) { Raise(EventTriggerType::BeginDrag, e); }
void EventTrigger::OnDrag(PointerEventData& e) { Raise(EventTriggerType::Drag, e); }
void EventTrigger::OnEndDrag(PointerEventData& e) { Raise(EventTriggerType::EndDrag, e); }

DW_REGISTER_COMPONENT(EventTrigger, "EventTrigger") { t.Field("triggers", &EventTrigger::triggers); }

}  // namespace engine
