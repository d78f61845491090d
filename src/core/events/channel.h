#pragma once
// The one design behind every event channel, told once as templates; the
// nine concrete channel, listener and dispatcher types are in events.h.
// Include events.h, not this file.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/core.h"

// What a channel calls: a scene component that receives the raised value.
template <class P>
class EventReceiver : public engine::Component {
 public:
  virtual void OnEventRaised(const P& value) = 0;
};

// A channel: a shared asset that senders raise and listeners register with.
// It only ever holds weak references, so a listener destroyed without being
// unregistered is skipped, never called.
template <class P>
class EventChannel : public engine::Asset {
 public:
  using Receiver = EventReceiver<P>;

  // Calls OnEventRaised on every registered listener, the last registered
  // first. A listener unregistered during the raise (by itself or by another)
  // is not called after that; one first registered during the raise waits
  // for the next raise. Costs one call per listener and one copy of the list
  // (plus a scan of it per listener once one has been unregistered).
  void Raise(const P& value) {
    std::vector<engine::Ref<Receiver>> snapshot = eventListeners_;
    const uint64_t removals = removals_;
    for (size_t i = snapshot.size(); i-- > 0;) {
      Receiver* listener = snapshot[i].Get();
      if (!listener) continue;
      if (removals_ != removals && !IsRegistered(listener)) continue;
      listener->OnEventRaised(value);
    }
  }

  // Appends a listener unless it is already registered (null is ignored).
  void RegisterListener(Receiver* listener) {
    if (!listener || IsRegistered(listener)) return;
    PruneDestroyed();
    eventListeners_.emplace_back(listener);
  }

  // Removes a listener; one that is not registered is ignored.
  void UnregisterListener(Receiver* listener) {
    for (size_t i = 0; i < eventListeners_.size(); ++i) {
      if (eventListeners_[i].Get() == listener && listener) {
        eventListeners_.erase(eventListeners_.begin() + static_cast<std::ptrdiff_t>(i));
        ++removals_;
        return;
      }
    }
  }

  bool IsRegistered(const Receiver* listener) const {
    if (!listener) return false;
    for (const auto& ref : eventListeners_)
      if (ref.Get() == listener) return true;
    return false;
  }

  // Registered listeners that still exist.
  int ListenerCount() const {
    int count = 0;
    for (const auto& ref : eventListeners_) count += ref.Get() ? 1 : 0;
    return count;
  }

 private:
  void PruneDestroyed() {
    std::erase_if(eventListeners_, [](const engine::Ref<Receiver>& ref) { return !ref.Get(); });
  }

  std::vector<engine::Ref<Receiver>> eventListeners_;
  // Counts removals, so a raise checks membership only after one happened.
  uint64_t removals_ = 0;
};

namespace events_detail {
// How a raised value reaches the wired calls.
template <class P>
engine::Value ToWiringValue(const P& value) {
  if constexpr (std::is_same_v<P, std::monostate>) {
    return engine::Value{};
  } else if constexpr (std::is_pointer_v<P>) {
    return engine::Value{static_cast<engine::Object*>(value)};
  } else {
    return engine::Value{value};
  }
}
}  // namespace events_detail

// A listener: registered with its channel while enabled; each raised value is
// passed to the calls of Response in the order they are wired.
template <class P, class C>
class EventChannelListener : public EventReceiver<P> {
 public:
  engine::AssetRef<C> Event;
  engine::EventWiring Response;

  // Switches the channel; an enabled listener moves its registration along.
  void SetEvent(C* channel) {
    Unregister();
    Event = engine::AssetRef<C>(channel);
    if (this->IsActiveAndEnabled()) Register();
  }

  void OnEventRaised(const P& value) override { Response.Invoke(events_detail::ToWiringValue(value)); }

  void OnEnable() override { Register(); }
  void OnDisable() override { Unregister(); }

 private:
  void Register() {
    C* channel = Event.Get();
    if (!channel) return;
    registeredTo_ = channel;
    channel->RegisterListener(this);
  }
  void Unregister() {
    if (C* channel = registeredTo_.Get()) channel->UnregisterListener(this);
    registeredTo_ = nullptr;
  }

  // The channel registered with, so a listener whose Event changed still
  // leaves the right list.
  engine::Ref<C> registeredTo_;
};

// A dispatcher: lets wired content (a button, an animation event) raise a
// channel. Without a channel it ignores the trigger.
template <class P, class C>
class EventChannelDispatcher : public engine::Component {
 public:
  engine::AssetRef<C> RaiseEvent;

  void OnTriggerEvent(const P& value) {
    if (C* channel = RaiseEvent.Get()) channel->Raise(value);
  }
};
