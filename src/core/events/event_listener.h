#pragma once
// EventListener: the code-level hub of two notifications without arguments,
// the language change and the reset button. One per scene that holds it
// (a scene single instance: a second copy destroys its object at Awake),
// reached through EventListener::Instance(), which is none until the
// start-up scene made it. Include events.h, not this file.

#include "engine/core/core.h"
#include "src/core/events/notification.h"
#include "src/core/singleton/singleton.h"

class EventListener final : public Plimsa::Utilities::SingletonSceneComponent<EventListener> {
 public:
  using Callback = EventNotification::Callback;

  // Each subscribe returns the id its unsubscribe takes; a callback
  // subscribed twice is called twice.
  int SubscribeResetButton(Callback callback) { return ResetButtonEvents.Subscribe(std::move(callback)); }
  void UnsubscribeResetButton(int id) { ResetButtonEvents.Unsubscribe(id); }
  int SubscribeLanguageChanged(Callback callback) { return LanguageChangedEvents.Subscribe(std::move(callback)); }
  void UnsubscribeLanguageChanged(int id) { LanguageChangedEvents.Unsubscribe(id); }

  // Call the current subscribers in subscription order (wired in content).
  void DispatchResetButton() { ResetButtonEvents.Dispatch(); }
  void DispatchLanguageChanged() { LanguageChangedEvents.Dispatch(); }

  int ResetButtonSubscriberCount() const { return ResetButtonEvents.Count(); }
  int LanguageChangedSubscriberCount() const { return LanguageChangedEvents.Count(); }

 private:
  EventNotification ResetButtonEvents;
  EventNotification LanguageChangedEvents;
};
