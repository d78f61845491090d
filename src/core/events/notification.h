#pragma once
// EventNotification: a multicast list of callbacks without arguments whose
// subscriber list is replaced as a whole by compare-and-swap, so subscribing
// and unsubscribing are safe against each other from any thread, and a
// dispatch walks the list as it was when the dispatch began.
// Include events.h, not this file.

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class EventNotification {
 public:
  using Callback = std::function<void()>;

  EventNotification() : list_(std::make_shared<const List>()) {}

  // Adds a callback at the end; returns the id that unsubscribes it (never 0,
  // never the id of another subscription of any notification).
  // Costs one copy of the subscriber list.
  int Subscribe(Callback callback) {
    if (!callback) return 0;
    const int id = NextId().fetch_add(1);
    Update([&](List& list) { list.emplace_back(id, callback); });
    return id;
  }

  // Removes the callback of that id; unknown ids are ignored.
  void Unsubscribe(int id) {
    if (id == 0) return;
    Update([id](List& list) { std::erase_if(list, [id](const auto& entry) { return entry.first == id; }); });
  }

  // Calls the current subscribers in subscription order. One that subscribes
  // or unsubscribes meanwhile changes the list of the next dispatch.
  void Dispatch() const {
    std::shared_ptr<const List> snapshot = list_.load();
    for (const auto& [id, callback] : *snapshot) callback();
  }

  int Count() const { return static_cast<int>(list_.load()->size()); }

 private:
  using List = std::vector<std::pair<int, Callback>>;

  template <class F>
  void Update(F&& change) {
    std::shared_ptr<const List> current = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }

  // Shared by every notification, so an id given to the wrong unsubscribe
  // removes nothing.
  static std::atomic<int>& NextId() {
    static std::atomic<int> next{1};
    return next;
  }

  std::atomic<std::shared_ptr<const List>> list_;
};
