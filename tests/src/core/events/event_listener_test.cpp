/*
 * Checks the hub that passes language-change and reset-button notifications to subscribed
 * callbacks. Subscribing returns an id, which is the only handle for leaving again, and a dispatch
 * calls the subscribers of its own notification in subscription order. The tests also change
 * subscriptions from inside a callback and from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "src/core/events/events.h"

using namespace engine;

namespace {

class Hub : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = GameObject::Create("EventListener")->AddComponent<EventListener>();
    ASSERT_EQ(EventListener::Instance(), hub);
  }
  World world;
  EventListener* hub = nullptr;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(Hub, CallsCurrentSubscribersOfEachNotificationInOrder) {
  hub->DispatchLanguageChanged();  // nobody subscribed: nothing happens
  int a = hub->SubscribeLanguageChanged([this] { calls.push_back("a"); });
  int b = hub->SubscribeLanguageChanged([this] { calls.push_back("b"); });
  hub->SubscribeLanguageChanged([this] { calls.push_back("c"); });
  hub->SubscribeResetButton([this] { calls.push_back("reset"); });

  hub->DispatchLanguageChanged();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

  calls.clear();
  hub->UnsubscribeLanguageChanged(b);
  // Leaving twice, or with an id that was never given out, must be harmless and must not remove a
  // neighbour.
  hub->UnsubscribeLanguageChanged(b);
  hub->UnsubscribeLanguageChanged(12345);
  hub->UnsubscribeResetButton(a);  // an id of the other notification removes nothing there
  // Wired content reaches the dispatch by name.
  TypeRegistry::Get().TypeOf(hub)->FindMethod("DispatchLanguageChanged")->call(hub, {});
  hub->DispatchResetButton();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "reset"}));
}

TEST_F(Hub, ChangesMadeDuringADispatchApplyFromTheNextOne) {
  int self = 0;
  // The id is known only after the subscribe call returns, so the callback captures the variable
  // by reference. It still uses its captures after removing itself, so the dispatch has to keep a
  // running callback alive.
  self = hub->SubscribeResetButton([this, &self] {
    calls.push_back("once");
    hub->UnsubscribeResetButton(self);
    hub->SubscribeResetButton([this] { calls.push_back("late"); });
  });
  hub->SubscribeResetButton([this] { calls.push_back("always"); });

  hub->DispatchResetButton();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "always"}));
  calls.clear();
  hub->DispatchResetButton();
  EXPECT_EQ(calls, (std::vector<std::string>{"always", "late"}));
}

TEST_F(Hub, KeepsEverySubscriptionMadeFromSeveralThreadsAtOnce) {
  constexpr int THREADS = 4, EACH = 500;
  // Sized before the threads start, so each thread touches only its own inner list and the hub is
  // the only shared object under test.
  std::vector<std::vector<int>> ids(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([this, t, &ids] {
      for (int i = 0; i < EACH; ++i) ids[t].push_back(hub->SubscribeLanguageChanged([] {}));
      // Half of them leave again, interleaved with the others' subscribes.
      for (int i = 0; i < EACH; i += 2) hub->UnsubscribeLanguageChanged(ids[t][i]);
    });
  for (auto& thread : threads) thread.join();
  // 4 threads add 500 each, 2000 in all, and each removes its 250 even-numbered ones, leaving
  // 1000. A lost update would change the count.
  EXPECT_EQ(hub->LanguageChangedSubscriberCount(), THREADS * EACH / 2);
}
