#pragma once
// EventWiring: calls that content wires to an event (a button's click, an
// event listener's response, a pointer entry), each naming a target object,
// a component type and a method registered with that type:
//
//   "onClick": [ { "target": "Canvas/Result", "component": "ResultView", "method": "OnClickNext" },
//                { "target": "Canvas/Panel", "method": "SetActive", "arg": false } ]
//
// Without "component" the method is one of the game object's own
// ("SetActive"). A call with "arg" passes that constant; without it the
// value the event carries is passed. Code may add listeners too.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

struct WiredCall {
  Ref<Object> target;
  const MethodInfo* method = nullptr;
  bool hasArg = false;
  Value arg;
};

class EventWiring {
 public:
  using Listener = std::function<void(const Value&)>;

  void Invoke(const Value& value = {}) const;
  int AddListener(Listener listener);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  const std::vector<WiredCall>& Calls() const { return calls_; }
  std::vector<WiredCall>& Calls() { return calls_; }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<WiredCall> calls_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

template <>
struct FieldCodec<EventWiring> {
  static std::string Read(const Json& j, EventWiring& v, ReadContext& ctx);
  static Json Write(const EventWiring& v, WriteContext& ctx);
};

Value ValueFromJson(const Json& j);
Json ValueToJson(const Value& v, WriteContext& ctx);

}  // namespace engine
