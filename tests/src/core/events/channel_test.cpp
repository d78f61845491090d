/*
 * Checks in which order an int channel calls its listeners and what happens when registrations
 * change in the middle of a raise. A chain of labelled listeners logs each call and can let one of
 * them disable, deactivate or add listeners during its own call. The table-driven test raises
 * twice: the first log shows the effect on the raise under way, the second the settled state. The
 * remaining tests cover double registration, a change of channel and a destroyed listener. A world
 * has to exist before a chain is built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "src/core/events/events.h"

using namespace engine;

namespace {

// Listeners on one IntEvent, each logging "label=value" when called and then
// running its one-shot action, if any.
class ListenerChain {
 public:
  // The world's assets own the channel and the chain keeps a plain pointer, so the world must
  // outlive every use of the chain.
  ListenerChain() {
    channel_ = static_cast<IntEvent*>(World::Current().Assets().Add("Events/Chain", std::make_unique<IntEvent>()));
  }

  IntEvent* Channel() const { return channel_; }
  std::vector<std::string>& Log() { return log_; }
  IntEventListener* Get(const std::string& label) { return listeners_.at(label); }

  IntEventListener* Add(const std::string& label) {
    auto* listener = GameObject::Create(label)->AddComponent<IntEventListener>();
    // The callback keeps the address of this chain, so the chain must not move or go while its
    // channel can still be raised.
    listener->Response.AddListener([this, label](const Value& v) {
      log_.push_back(label + "=" + std::to_string(std::get<int>(v)));
      if (auto it = actions_.find(label); it != actions_.end()) {
        // The action leaves the map before it runs, so it fires once, and the local variable keeps
        // it alive while it changes listeners.
        auto action = std::move(it->second);
        actions_.erase(it);
        action();
      }
    });
    // Setting the channel on an enabled listener registers it, so the order of Add calls is the
    // registration order.
    listener->SetEvent(channel_);
    listeners_[label] = listener;
    return listener;
  }

  // "disable B", "deactivate B" or "add D", run by `actor` during its next call.
  void When(const std::string& actor, const std::vector<std::string>& ops) {
    // Holds one action per actor: a second call for the same actor before the first has fired
    // replaces it.
    actions_[actor] = [this, ops] {
      for (const std::string& op : ops) {
        std::istringstream in(op);
        std::string verb, label;
        in >> verb >> label;
        if (verb == "disable") Get(label)->SetEnabled(false);
        else if (verb == "deactivate") Get(label)->GetGameObject()->SetActive(false);
        else if (verb == "add") Add(label);
        else FAIL() << "unknown op " << op;
      }
    };
  }

  std::vector<std::string> Raise(int value) {
    log_.clear();
    channel_->Raise(value);
    return log_;
  }

 private:
  IntEvent* channel_ = nullptr;
  std::vector<std::string> log_;
  std::map<std::string, IntEventListener*> listeners_;
  std::map<std::string, std::function<void()>> actions_;
};

struct RaiseCase {
  const char* name;
  const char* actor;
  std::vector<std::string> ops;
  std::vector<std::string> firstRaise;
  std::vector<std::string> secondRaise;
};

class RaiseWhileListenersChange : public ::testing::TestWithParam<RaiseCase> {
 protected:
  World world;
};

}  // namespace

TEST_P(RaiseWhileListenersChange, VisitsEveryListenerStillRegisteredOnce) {
  const RaiseCase& c = GetParam();
  ListenerChain chain;
  chain.Add("A");
  chain.Add("B");
  chain.Add("C");
  if (!c.ops.empty()) chain.When(c.actor, c.ops);
  EXPECT_EQ(chain.Raise(1), c.firstRaise);
  EXPECT_EQ(chain.Raise(2), c.secondRaise);
}

// With A, B and C registered in that order, calls go C, B, A. Removing C during B's call must
// neither skip A nor call B twice. D, added during B's call, misses value 1 but comes first for
// value 2.
INSTANTIATE_TEST_SUITE_P(
    EventChannel, RaiseWhileListenersChange,
    ::testing::Values(
        RaiseCase{"LastRegisteredFirst", "", {}, {"C=1", "B=1", "A=1"}, {"C=2", "B=2", "A=2"}},
        RaiseCase{"ListenerDisablesItself", "B", {"disable B"}, {"C=1", "B=1", "A=1"}, {"C=2", "A=2"}},
        RaiseCase{"ListenerDeactivatesItsObject", "B", {"deactivate B"}, {"C=1", "B=1", "A=1"}, {"C=2", "A=2"}},
        RaiseCase{"LastCalledDisablesItself", "A", {"disable A"}, {"C=1", "B=1", "A=1"}, {"C=2", "B=2"}},
        RaiseCase{"ListenerRemovesOneNotYetCalled", "C", {"disable B"}, {"C=1", "A=1"}, {"C=2", "A=2"}},
        RaiseCase{"ListenerRemovesOneAlreadyCalled", "B", {"disable C"}, {"C=1", "B=1", "A=1"}, {"B=2", "A=2"}},
        RaiseCase{"FirstCalledRemovesAllOthers", "C", {"disable A", "disable B"}, {"C=1"}, {"C=2"}},
        RaiseCase{"ListenerAddedDuringRaiseWaitsForTheNext", "B", {"add D"}, {"C=1", "B=1", "A=1"},
                  {"D=2", "C=2", "B=2", "A=2"}}),
    [](const ::testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.name); });

TEST(EventChannel, KeepsEachListenerRegisteredAtMostOnce) {
  World world;
  ListenerChain chain;
  IntEventListener* a = chain.Add("A");
  EXPECT_EQ(chain.Channel()->ListenerCount(), 1);

  a->SetEnabled(false);
  EXPECT_EQ(chain.Channel()->ListenerCount(), 0);
  EXPECT_TRUE(chain.Raise(1).empty());
  // Enabling twice and then registering by hand makes three attempts; a duplicate entry would show
  // as a second A=2.
  a->SetEnabled(true);
  a->SetEnabled(true);
  chain.Channel()->RegisterListener(a);
  EXPECT_EQ(chain.Channel()->ListenerCount(), 1);
  EXPECT_EQ(chain.Raise(2), (std::vector<std::string>{"A=2"}));

  // Unregistering what is not registered changes nothing.
  chain.Channel()->UnregisterListener(nullptr);
  a->SetEnabled(false);
  chain.Channel()->UnregisterListener(a);
  EXPECT_EQ(chain.Channel()->ListenerCount(), 0);
  EXPECT_TRUE(chain.Raise(3).empty());
}

TEST(EventChannel, ListenerMovesItsRegistrationWhenItsChannelChanges) {
  World world;
  ListenerChain chain;
  IntEventListener* a = chain.Add("A");
  auto* other = static_cast<IntEvent*>(world.Assets().Add("Events/Other", std::make_unique<IntEvent>()));
  a->SetEvent(other);
  EXPECT_FALSE(chain.Channel()->IsRegistered(a));
  EXPECT_TRUE(other->IsRegistered(a));
  a->SetEnabled(false);
  EXPECT_FALSE(other->IsRegistered(a)) << "a disabled listener leaves the channel it registered with";
}

TEST(EventChannel, SkipsAListenerDestroyedWhileRegistered) {
  World world;
  ListenerChain chain;
  chain.Add("A");
  IntEventListener* b = chain.Add("B");
  // Registered by code while disabled, so its destruction runs no OnDisable.
  b->SetEnabled(false);
  chain.Channel()->RegisterListener(b);
  DestroyImmediate(b->GetGameObject());
  // Only A counts: the entry for the destroyed B is neither counted nor called. The pointer b must
  // not be used from here on.
  EXPECT_EQ(chain.Channel()->ListenerCount(), 1);
  EXPECT_EQ(chain.Raise(1), (std::vector<std::string>{"A=1"}));
}
