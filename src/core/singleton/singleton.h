#pragma once
// Single-instance managers and the state machine of the game's shared
// framework (namespace Plimsa::Utilities):
//
// - single_instance.h: Singleton<T>, SingletonPersistent<T>,
//   SingletonPersistentAutoCreate<T>, SingletonSceneComponent<T>,
//   SingletonSceneAutoCreate<T>, each reached through T::Instance();
// - state_machine.h: StateMachine (a stack of IState) and IState / IStateOf<T>.

#include "src/core/singleton/single_instance.h"
#include "src/core/singleton/state_machine.h"
