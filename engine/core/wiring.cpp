/*
 * Raises an event by running the method calls that content wired to it, then the listeners that
 * code added, and reads and writes those wired calls as JSON. Reading looks up target, component
 * and method by name once and stores the results in a WiredCall, so raising the event needs no
 * lookup. Methods are kept as plain pointers into the type registry, so the registry must outlive
 * every wiring. Targets are kept as Ref and may disappear; raising and writing both skip a call
 * whose target is gone.
 */
#include "engine/core/wiring.h"

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {

void EventWiring::Invoke(const Value& value) const {
  // Copies: a call may rewire the event while it runs.
  std::vector<WiredCall> calls = calls_;
  // Calls run in list order, and a skipped one does not stop the rest. A call's own constant takes
  // precedence over the value the event carries.
  for (const WiredCall& call : calls) {
    Object* target = call.target.Get();
    if (!target || !call.method) continue;
    call.method->call(target, call.hasArg ? call.arg : value);
  }
  // Copied only after the wired calls have run, so a listener added by one of them still hears
  // this event. Listeners that add or remove others affect the next one.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(value);
}

int EventWiring::AddListener(Listener listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  return nextId_++;
}

void EventWiring::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

Value ValueFromJson(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Must come before is_number, which also accepts integers: 2 becomes an int, 2.0 a float.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array()) {
    std::vector<std::string> texts;
    for (const Json& item : j)
      if (item.is_string()) texts.push_back(item.get<std::string>());
    // Only a list made up entirely of strings counts. ["a", 1] yields one text for two items and
    // falls through to nothing, while [] gives an empty list.
    if (texts.size() == j.size()) return texts;
  }
  return std::monostate{};
}

Json ValueToJson(const Value& v, WriteContext& ctx) {
  return std::visit(
      [&ctx](const auto& x) -> Json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<X, Object*>) return detail::WriteObjectRef(x, ctx);
        else if constexpr (std::is_same_v<X, Vector2>) return Json::array({x.x, x.y});
        else if constexpr (std::is_same_v<X, Vector3>) return Json::array({x.x, x.y, x.z});
        else if constexpr (std::is_same_v<X, Color>) return x.ToHex();
        else if constexpr (std::is_same_v<X, Rect>) return Json::array({x.x, x.y, x.width, x.height});
        else return Json(x);
      },
      v);
}

// Returns an empty string on success, otherwise a message naming the first bad call by its index.
// The old calls are dropped first, and calls read before an error stay in the wiring.
std::string FieldCodec<EventWiring>::Read(const Json& j, EventWiring& v, ReadContext& ctx) {
  if (!j.is_array()) return detail::TypeError("a list of calls", j);
  v.Calls().clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    std::string where = "call " + std::to_string(i) + ": ";
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string())
      return where + "expected {\"target\", \"component\", \"method\"}";
    for (const auto& [key, value] : c.items())
      if (key != "target" && key != "component" && key != "method" && key != "arg")
        return where + "unknown key \"" + key + "\"";
    Object* found = nullptr;
    Json target = c.contains("target") ? c["target"] : Json(".");
    std::string err = detail::ReadObjectRef(target, typeid(GameObject), found, ctx, "GameObject");
    if (!err.empty()) return where + err;

    const TypeInfo* type = TypeRegistry::Get().Find<GameObject>();
    if (c.contains("component")) {
      if (!c["component"].is_string()) return where + "\"component\" must be a type name";
      type = TypeRegistry::Get().Find(c["component"].get<std::string>());
      if (!type) return where + "unknown component type \"" + c["component"].get<std::string>() + "\"";
    }
    const MethodInfo* method = type->FindMethod(c["method"].get<std::string>());
    if (!method) return where + type->name + " has no method \"" + c["method"].get<std::string>() + "\"";

    WiredCall call;
    call.method = method;
    if (c.contains("arg")) {
      call.hasArg = true;
      call.arg = ValueFromJson(c["arg"]);
    }
    // Validation checks names and types only; the call is still added, but with no target.
    if (!ctx.validating) {
      auto* go = dynamic_cast<GameObject*>(found);
      if (go && type->isComponent) {
        Object* comp = nullptr;
        // IsA also accepts derived types, and the first match in component order wins.
        for (const auto& comp_ : go->GetComponentList())
          if (comp_->GetTypeInfo() && comp_->GetTypeInfo()->IsA(type)) {
            comp = comp_.get();
            break;
          }
        if (!comp) return where + "the target has no " + type->name;
        call.target = comp;
      } else {
        call.target = found;
      }
    }
    v.Calls().push_back(std::move(call));
  }
  return {};
}

Json FieldCodec<EventWiring>::Write(const EventWiring& v, WriteContext& ctx) {
  Json a = Json::array();
  for (const WiredCall& call : v.Calls()) {
    Object* target = call.target.Get();
    if (!target || !call.method) continue;
    Json c = Json::object();
    auto* comp = dynamic_cast<Component*>(target);
    // A component is written as its game object plus its type name, the form that Read searches
    // by.
    c["target"] = detail::WriteObjectRef(comp ? static_cast<Object*>(comp->GetGameObject()) : target, ctx);
    if (comp && comp->GetTypeInfo()) c["component"] = comp->GetTypeInfo()->name;
    c["method"] = call.method->name;
    if (call.hasArg) c["arg"] = ValueToJson(call.arg, ctx);
    a.push_back(c);
  }
  return a;
}

}  // namespace engine
