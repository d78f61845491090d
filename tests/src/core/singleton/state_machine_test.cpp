/*
 * Drives a StateMachine through its stack operations and compares the calls its states received
 * with an expected list. The recording states write to one shared journal, so the order of calls
 * across different states can be checked, not just that each one happened. State() gives every
 * state a GUI object of its own, whose active flag shows the visible effect of suspending and
 * resuming. Tests clear the journal after their setup, so that only the operation under test is
 * compared.
 */
#include <gtest/gtest.h>

#include "src/core/singleton/singleton.h"
#include "tests/src/core/core_test_env.h"

using namespace Plimsa::Utilities;

namespace {

// Writes each call as "<name>.<call>" into a shared journal.
class RecordingState : public IState {
 public:
  std::vector<std::string>* journal = nullptr;
  // The comma runs both calls in one statement, the note first. The base call keeps the normal
  // behaviour of IState in the test.
  void onSuspend() override { Note("suspend"), IState::onSuspend(); }
  void onResume() override { Note("resume"), IState::onResume(); }
  void onEnter() override { Note("enter"), IState::onEnter(); }
  void onExit() override { Note("exit"), IState::onExit(); }

 private:
  // Needs the journal pointer, which State() sets right after it adds the component and before the
  // state can be pushed.
  void Note(const char* call) { journal->push_back(GetGameObject()->GetName() + "." + call); }
};

class MenuState : public IStateOf<MenuState> {};

}  // namespace

class StateMachineTest : public CoreTest {
 protected:
  StateMachineTest() { machine = engine::GameObject::Create("StateMachine")->AddComponent<StateMachine>(); }

  RecordingState* State(const std::string& name) {
    auto* state = engine::GameObject::Create(name)->AddComponent<RecordingState>();
    state->journal = &journal;
    state->guiMain = engine::GameObject::Create(name + "Gui");
    return state;
  }

  StateMachine* machine = nullptr;
  std::vector<std::string> journal;
};

TEST_F(StateMachineTest, IsTheSceneSingleInstance) { EXPECT_EQ(StateMachine::Instance(), machine); }

TEST_F(StateMachineTest, PushesSuspendingOnRequestAndPopsResuming) {
  RecordingState* a = State("A");
  RecordingState* b = State("B");
  RecordingState* c = State("C");
  machine->PushState(a, true);
  machine->PushState(b, false);
  // The flag decides about the state now on top, not the new one: B went in with false and left A
  // alone, while C goes in with true, so B.suspend comes before C.enter.
  machine->PushState(c, true);
  EXPECT_EQ(machine->Count(), 3);
  EXPECT_EQ(machine->CurrentState(), c);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.enter", "B.enter", "B.suspend", "C.enter"}));
  EXPECT_FALSE(b->guiMain->IsActiveSelf());

  journal.clear();
  machine->PopState();
  EXPECT_EQ(journal, (std::vector<std::string>{"C.exit", "B.resume"}));
  EXPECT_TRUE(b->guiMain->IsActiveSelf());
  EXPECT_FALSE(c->guiMain->IsActiveSelf());
}

TEST_F(StateMachineTest, PopsNothingFromAnEmptyStackAndResumesNothingBelowTheLast) {
  machine->PopState();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine->CurrentState(), nullptr);
  machine->PushState(State("Only"), true);
  journal.clear();
  machine->PopState();
  // No resume follows the exit, as no state is left below.
  EXPECT_EQ(journal, (std::vector<std::string>{"Only.exit"}));
  EXPECT_EQ(machine->Count(), 0);
}

TEST_F(StateMachineTest, ClearsTheStackTopFirstForSwitchReplaceAndRefresh) {
  struct Case {
    const char* name;
    std::function<void(StateMachine&, IState*)> call;
    std::vector<std::string> expected;
    int count;
  };
  // Switch and replace suspend a state before its exit, while refresh only exits it. Replace takes
  // off the top alone, so 3 - 1 + 1 leaves three states; the other two empty the stack first and
  // leave one.
  const Case cases[] = {
      {"switch", [](StateMachine& m, IState* s) { m.SwitchState(s, true); },
       {"C.suspend", "C.exit", "B.suspend", "B.exit", "A.suspend", "A.exit", "New.enter"}, 1},
      {"replace", [](StateMachine& m, IState* s) { m.ReplaceState(s); }, {"C.suspend", "C.exit", "New.enter"}, 3},
      {"refresh", [](StateMachine& m, IState* s) { m.RefreshWithState(s); },
       {"C.exit", "B.exit", "A.exit", "New.enter"}, 1},
  };
  for (const Case& c : cases) {
    while (machine->Count() > 0) machine->PopState();
    machine->PushState(State("A"), false);
    machine->PushState(State("B"), false);
    machine->PushState(State("C"), false);
    RecordingState* fresh = State("New");
    // Drops the enter calls of the setup and the calls from emptying the stack, so the comparison
    // starts at the operation.
    journal.clear();
    c.call(*machine, fresh);
    EXPECT_EQ(journal, c.expected) << c.name;
    EXPECT_EQ(machine->Count(), c.count) << c.name;
    EXPECT_EQ(machine->CurrentState(), fresh) << c.name;
  }
}

TEST_F(StateMachineTest, SkipsStatesThatNoLongerExist) {
  RecordingState* below = State("Below");
  RecordingState* top = State("Top");
  machine->PushState(below, false);
  machine->PushState(top, false);
  engine::DestroyImmediate(below->GetGameObject());
  journal.clear();
  machine->PopState();
  EXPECT_EQ(journal, (std::vector<std::string>{"Top.exit"}));
  // The destroyed state still holds its place in the stack, so the count is 1 while CurrentState()
  // is null, and the pop had nothing to resume.
  EXPECT_EQ(machine->Count(), 1);
  EXPECT_EQ(machine->CurrentState(), nullptr);
  machine->SwitchState(State("Next"), false);
  EXPECT_EQ(journal.back(), "Next.enter");

  machine->PushState(nullptr, true);
  EXPECT_EQ(machine->Count(), 1);
  // One error in the whole test: pushing null is reported, while passing over the destroyed state
  // is not.
  EXPECT_EQ(log.AtLeast(platform::log::Level::Error).size(), 1u);
}

TEST_F(StateMachineTest, TypedStateIsReachableWhileItExists) {
  EXPECT_EQ(MenuState::Instance(), nullptr);
  MenuState* menu = engine::GameObject::Create("Menu")->AddComponent<MenuState>();
  EXPECT_EQ(MenuState::Instance(), menu);
  // Destroy, unlike DestroyImmediate, waits for the step, after which Instance() must give null
  // and not a dangling pointer.
  engine::Destroy(menu->GetGameObject());
  world.Step(0.02);
  EXPECT_EQ(MenuState::Instance(), nullptr);
}
