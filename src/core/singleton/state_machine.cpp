/*
 * Drives a stack of weakly held states through their enter, exit, suspend and resume hooks. The
 * calls that bring in a state refuse a null one before touching the stack, then dismiss old states
 * as their kind requires and finish in PushAndEnter. PopState brings in nothing and hands control
 * back to the state below.
 */
#include "src/core/singleton/singleton.h"

namespace Plimsa::Utilities {

DW_REGISTER_COMPONENT(IState, "Plimsa.Utilities.IState") { t.Field("guiMain", &IState::guiMain); }

DW_REGISTER_COMPONENT(StateMachine, "Plimsa.Utilities.StateMachine") {}

void IState::onSuspend() {
  if (guiMain) guiMain->SetActive(false);
}

void IState::onResume() {
  if (guiMain) guiMain->SetActive(true);
}

void IState::onEnter() {
  if (guiMain) guiMain->SetActive(true);
}

void IState::onExit() {
  if (guiMain) guiMain->SetActive(false);
}

IState* StateMachine::CurrentState() const { return stateStack.empty() ? nullptr : stateStack.back().Get(); }

bool StateMachine::Accepts(const IState* state, const char* operation) const {
  if (state) return true;
  Logger::Error(std::string("StateMachine: ") + operation + " without a state; the stack stays as it is", Logger::TAG);
  return false;
}

void StateMachine::PushAndEnter(IState* state) {
  // Stacked before onEnter runs, so a hook that reads CurrentState() already finds the new state.
  stateStack.emplace_back(state);
  state->onEnter();
}

void StateMachine::PushState(IState* state, bool suspendCurrState) {
  if (!Accepts(state, "PushState")) return;
  if (suspendCurrState)
    if (IState* top = CurrentState()) top->onSuspend();
  PushAndEnter(state);
}

void StateMachine::PopState() {
  if (stateStack.empty()) return;
  // Copied and removed before onExit, so that hook sees the state below as current.
  engine::Ref<IState> popped = stateStack.back();
  stateStack.pop_back();
  if (popped) popped->onExit();
  // Runs even when the popped state was already destroyed. A destroyed state directly below is not
  // resumed, and the search goes no deeper.
  if (IState* top = CurrentState()) top->onResume();
}

void StateMachine::SwitchState(IState* state, bool /*useLoading*/) {
  if (!Accepts(state, "SwitchState")) return;
  while (!stateStack.empty()) {
    engine::Ref<IState> popped = stateStack.back();
    stateStack.pop_back();
    if (popped) popped->onSuspend();
    // Tested again because onSuspend may have destroyed the state. For a stack A, B the order is B
    // suspend, B exit, A suspend, A exit, then the new state's onEnter.
    if (popped) popped->onExit();
  }
  PushAndEnter(state);
}

void StateMachine::ReplaceState(IState* state) {
  if (!Accepts(state, "ReplaceState")) return;
  // The state below gets no onResume: replacing B by C in A, B leaves A, C with A untouched.
  if (!stateStack.empty()) {
    engine::Ref<IState> popped = stateStack.back();
    stateStack.pop_back();
    if (popped) popped->onSuspend();
    if (popped) popped->onExit();
  }
  PushAndEnter(state);
}

void StateMachine::RefreshWithState(IState* state) {
  if (!Accepts(state, "RefreshWithState")) return;
  while (!stateStack.empty()) {
    engine::Ref<IState> popped = stateStack.back();
    stateStack.pop_back();
    if (popped) popped->onExit();
  }
  PushAndEnter(state);
}

}  // namespace Plimsa::Utilities
