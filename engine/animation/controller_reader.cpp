/*
 * Turns the JSON of an animator controller into an AnimatorController that is either completely
 * read or invalid. LoadController, registered with the AssetDatabase during static initialisation,
 * reads and parses the file and hands the result to FromJson, which runs a ControllerReader over a
 * new controller. The reader resolves names to indices as it goes, so its sections must be read in
 * a fixed order. The first fault travels back as false plus an error text, which LoadController
 * logs.
 */
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/animation/animation.h"
#include "platform/log/log.h"

namespace engine {

namespace {

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Content typos would otherwise be skipped silently, so every level names its keys.
std::string UnknownKey(const Json& object, std::initializer_list<const char*> allowed) {
  // An empty result means that every key is known; otherwise the text describes the first stray
  // key.
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || key == name;
    if (!known) return "unknown key " + Quote(key);
  }
  return {};
}

// The match is exact and case-sensitive, and out keeps its value when no name fits.
bool ParseProperty(const std::string& name, AnimationProperty& out) {
  static const std::pair<const char*, AnimationProperty> NAMES[] = {
      {"position", AnimationProperty::Position}, {"rotation", AnimationProperty::Rotation},
      {"scale", AnimationProperty::Scale},       {"color", AnimationProperty::Color},
      {"alpha", AnimationProperty::Alpha},       {"active", AnimationProperty::Active},
  };
  for (const auto& [text, property] : NAMES)
    if (name == text) return out = property, true;
  return false;
}

// Returns an error text, empty on success, and writes out only once all three elements have proved
// to be numbers.
std::string ReadVector3(const Json& j, Vector4& out) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    return detail::TypeError("[x, y, z]", j);
  out = Vector4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), 0.0f);
  return {};
}

// Packs each kind of value into one Vector4, so that tracks store and blend them all alike: alpha
// 0.5 becomes (0.5, 0, 0, 0) and active true becomes (1, 0, 0, 0). The result is an error text,
// empty on success.
std::string ReadKeyValue(AnimationProperty property, const Json& j, Vector4& out) {
  switch (property) {
    case AnimationProperty::Position:
    case AnimationProperty::Rotation:
      return ReadVector3(j, out);
    case AnimationProperty::Scale:
      // A single number scales all axes, so 2 becomes (2, 2, 2, 0). The comma operator assigns out
      // first and then yields the empty string that means success.
      if (j.is_number()) return out = Vector4(j.get<float>(), j.get<float>(), j.get<float>(), 0.0f), std::string();
      return ReadVector3(j, out);
    case AnimationProperty::Color: {
      Color c;
      ReadContext ctx;
      std::string err = FieldCodec<Color>::Read(j, c, ctx);
      if (err.empty()) out = c.ToVector();
      return err;
    }
    case AnimationProperty::Alpha:
      if (!j.is_number()) return detail::TypeError("a number", j);
      return out = Vector4(j.get<float>(), 0.0f, 0.0f, 0.0f), std::string();
    case AnimationProperty::Active:
      if (!j.is_boolean()) return detail::TypeError("true or false", j);
      return out = Vector4(j.get<bool>() ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f), std::string();
  }
  return "unknown property";
}

// Leaves out untouched when it returns false, so a caller's default survives a rejected value.
// Zero is accepted.
bool ReadTime(const Json& j, float& out) {
  if (!j.is_number() || j.get<double>() < 0) return false;
  out = j.get<float>();
  return true;
}

}  // namespace

// Reads one controller file; the first fault found ends the reading and names
// where it is ("clip \"Show\" (state \"Show\") track 1 (alpha): ...").
struct ControllerReader {
  // Filled in place and owned by the caller; after a failed Read it may hold only some of its
  // sections.
  AnimatorController& c;
  std::string error;
  // A name's position here is also the clip's index in c.clips, and states store that index.
  std::vector<std::string> clipNames;

  // The constant false lets a caller record the fault and leave in a single return statement.
  bool Fail(const std::string& where, const std::string& what) {
    error = where.empty() ? what : where + ": " + what;
    return false;
  }

  // Fills c section by section and stops at the first fault. Parameters and states come before
  // transitions, which refer to both by index.
  bool Read(const Json& j) {
    if (!j.is_object()) return Fail("", "expected {\"type\": \"AnimatorController\", \"states\": [...], ...}");
    if (auto err = UnknownKey(j, {"type", "parameters", "defaultState", "states", "transitions", "clips"});
        !err.empty())
      return Fail("", err);
    // The type may be left out, but if it is given it must match.
    if (j.contains("type") && j["type"] != "AnimatorController")
      return Fail("", "is a " + j["type"].dump() + ", not an AnimatorController");
    if (j.contains("clips")) {
      if (!j["clips"].is_object()) return Fail("clips", detail::TypeError("{\"name\": {...}}", j["clips"]));
      // Only the names are gathered at this point. States need them to resolve their clips, while
      // ReadClip needs the finished states for its error messages, so the clip bodies have to
      // wait.
      for (const auto& [name, clip] : j["clips"].items()) clipNames.push_back(name);
    }
    c.clips.resize(clipNames.size());
    if (!ReadParameters(j) || !ReadStates(j)) return false;
    for (size_t i = 0; i < clipNames.size(); ++i)
      if (!ReadClip(j["clips"][clipNames[i]], static_cast<int>(i))) return false;
    if (!ReadTransitions(j)) return false;
    // Looked up only after ReadStates has filled c.states. Without this key, c.defaultState keeps
    // the value it was constructed with.
    if (j.contains("defaultState")) {
      const Json& d = j["defaultState"];
      if (!d.is_string()) return Fail("defaultState", detail::TypeError("a state name", d));
      c.defaultState = c.FindState(d.get<std::string>());
      if (c.defaultState < 0) return Fail("defaultState", "no state " + Quote(d.get<std::string>()));
    }
    return true;
  }

  // The section is optional. Conditions look parameters up by name, so this must run before
  // ReadTransitions.
  bool ReadParameters(const Json& j) {
    if (!j.contains("parameters")) return true;
    const Json& list = j["parameters"];
    if (!list.is_array()) return Fail("parameters", detail::TypeError("a list", list));
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& p = list[i];
      std::string where = "parameter " + std::to_string(i);
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
        return Fail(where, "expected {\"name\": text, \"type\": \"trigger\" or \"bool\"}");
      AnimatorParameter param;
      param.name = p["name"].get<std::string>();
      where += " (" + Quote(param.name) + ")";
      if (auto err = UnknownKey(p, {"name", "type", "default"}); !err.empty()) return Fail(where, err);
      // Tested before the push, so the new parameter cannot match itself. FindParameter returns
      // the first match, which would leave a second one of the same name unreachable.
      if (c.FindParameter(param.name) >= 0) return Fail(where, "the name is used twice");
      // A missing type, or one that is not text, becomes empty and is refused below, so each
      // parameter has to state its type.
      std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      // Only "bool" writes param.type; a trigger keeps the type that AnimatorParameter starts
      // with.
      if (type == "bool") param.type = AnimatorParameterType::Bool;
      else if (type != "trigger") return Fail(where, "type must be \"trigger\" or \"bool\"");
      if (p.contains("default")) {
        if (param.type != AnimatorParameterType::Bool) return Fail(where, "a trigger has no default");
        if (!p["default"].is_boolean()) return Fail(where, "default: " + detail::TypeError("true or false", p["default"]));
        param.defaultValue = p["default"].get<bool>();
      }
      c.parameters.push_back(std::move(param));
    }
    return true;
  }

  // At least one state is required. The clip names must already be in clipNames, because each
  // state's clip is resolved here.
  bool ReadStates(const Json& j) {
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
      return Fail("states", "expected a list of at least one state");
    const Json& list = j["states"];
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& s = list[i];
      std::string where = "state " + std::to_string(i);
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
        return Fail(where, "expected {\"name\": text, \"clip\": name}");
      AnimatorState state;
      state.name = s["name"].get<std::string>();
      where = "state " + Quote(state.name);
      if (auto err = UnknownKey(s, {"name", "clip", "speed", "loop"}); !err.empty()) return Fail(where, err);
      // ReadTransitions checks for "Any" before it looks up a state, so a state with this name
      // could never be chosen as a starting point.
      if (state.name == "Any") return Fail(where, "\"Any\" is kept for transitions from any state");
      if (c.FindState(state.name) >= 0) return Fail(where, "the name is used twice");
      // A missing clip and an explicit null mean the same: state.clip keeps its initial value.
      if (s.contains("clip") && !s["clip"].is_null()) {
        if (!s["clip"].is_string()) return Fail(where, "clip: " + detail::TypeError("a clip name", s["clip"]));
        auto it = std::find(clipNames.begin(), clipNames.end(), s["clip"].get<std::string>());
        if (it == clipNames.end()) return Fail(where, "no clip " + Quote(s["clip"].get<std::string>()));
        // The distance from the start is the index: with the names Hide and Show in that order,
        // "Show" gives 1.
        state.clip = static_cast<int>(it - clipNames.begin());
      }
      if (s.contains("speed")) {
        if (!s["speed"].is_number() || s["speed"].get<double>() < 0)
          return Fail(where, "speed: " + detail::TypeError("a number of 0 or more", s["speed"]));
        state.speed = s["speed"].get<float>();
      }
      if (s.contains("loop")) {
        if (!s["loop"].is_boolean()) return Fail(where, "loop: " + detail::TypeError("true or false", s["loop"]));
        state.loop = s["loop"].get<bool>();
      }
      c.states.push_back(std::move(state));
    }
    return true;
  }

  // Adds the first state that uses the clip, to help find it in the content. A clip used by no
  // state is named alone, and c.states must be filled before this is called.
  std::string ClipWhere(int index) const {
    std::string where = "clip " + Quote(clipNames[index]);
    for (const AnimatorState& s : c.states)
      if (s.clip == index) return where + " (state " + Quote(s.name) + ")";
    return where;
  }

  // Fills the slot that Read reserved at this index. While tracks and events are read, latest
  // follows the greatest time seen; it becomes the default length and the lower limit for a
  // written one. A last key at 0.5 and an event at 0.8 give a length of 0.8, so a written 0.6 is
  // refused and 1 is accepted.
  bool ReadClip(const Json& j, int index) {
    AnimationClip& clip = c.clips[index];
    clip.name = clipNames[index];
    std::string where = ClipWhere(index);
    if (!j.is_object()) return Fail(where, detail::TypeError("{\"tracks\": [...], \"events\": [...]}", j));
    if (auto err = UnknownKey(j, {"length", "tracks", "events"}); !err.empty()) return Fail(where, err);
    float latest = 0;
    if (j.contains("tracks")) {
      if (!j["tracks"].is_array()) return Fail(where, "tracks: " + detail::TypeError("a list", j["tracks"]));
      for (size_t i = 0; i < j["tracks"].size(); ++i) {
        AnimationTrack track;
        if (!ReadTrack(j["tracks"][i], where + " track " + std::to_string(i), track)) return false;
        // ReadTrack accepts only non-empty key lists in time order, so back() exists and holds the
        // track's latest time.
        latest = std::max(latest, track.keys.back().time);
        clip.tracks.push_back(std::move(track));
      }
    }
    if (j.contains("events")) {
      if (!j["events"].is_array()) return Fail(where, "events: " + detail::TypeError("a list", j["events"]));
      for (size_t i = 0; i < j["events"].size(); ++i) {
        const Json& e = j["events"][i];
        std::string at = where + " event " + std::to_string(i);
        if (!e.is_object()) return Fail(at, detail::TypeError("{\"t\": seconds, \"function\": name}", e));
        if (auto err = UnknownKey(e, {"t", "function", "arg"}); !err.empty()) return Fail(at, err);
        AnimationEvent event;
        if (!e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty())
          return Fail(at, "no function name");
        event.function = e["function"].get<std::string>();
        at += " (" + Quote(event.function) + ")";
        if (!e.contains("t") || !ReadTime(e["t"], event.time)) return Fail(at, "t must be a time of 0 or more seconds");
        if (e.contains("arg")) {
          const Json& a = e["arg"];
          if (!a.is_number() && !a.is_string() && !a.is_boolean())
            return Fail(at, "arg: " + detail::TypeError("a number, text or true/false", a));
          event.arg = ValueFromJson(a);
        }
        latest = std::max(latest, event.time);
        clip.events.push_back(std::move(event));
      }
      // Events, unlike keys, may be written in any order. The stable sort keeps the written order
      // for events that share a time.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    clip.length = latest;
    if (j.contains("length")) {
      if (!ReadTime(j["length"], clip.length)) return Fail(where, "length must be 0 or more seconds");
      // Equality passes, so a clip may end exactly on its last key or event.
      if (clip.length < latest) return Fail(where, "a key or event lies past the clip's length");
    }
    return true;
  }

  // Takes where by value because the path and property are appended to it once known; faults found
  // before that name only the track's number. The caller adds the track to the clip only when this
  // returns true.
  bool ReadTrack(const Json& t, std::string where, AnimationTrack& track) {
    if (!t.is_object()) return Fail(where, detail::TypeError("{\"path\", \"property\", \"keys\"}", t));
    if (auto err = UnknownKey(t, {"path", "property", "interpolation", "keys"}); !err.empty()) return Fail(where, err);
    if (!t.contains("property") || !t["property"].is_string()) return Fail(where, "no property");
    std::string property = t["property"].get<std::string>();
    if (!ParseProperty(property, track.property)) return Fail(where, "unknown property " + Quote(property));
    if (t.contains("path")) {
      if (!t["path"].is_string()) return Fail(where, "path: " + detail::TypeError("an object path", t["path"]));
      track.path = t["path"].get<std::string>();
    }
    where += " (" + (track.path.empty() ? std::string() : track.path + " ") + property + ")";
    if (t.contains("interpolation")) {
      const Json& i = t["interpolation"];
      // A value that is not text equals neither word and ends in the error below.
      if (i == "constant") track.interpolation = AnimationInterpolation::Constant;
      else if (i != "linear") return Fail(where, "interpolation must be \"linear\" or \"constant\"");
    }
    // Set after the interpolation key is read, so that it wins even over a written "linear".
    // Blending active from 1 to 0 would otherwise give values such as 0.5, which are neither on
    // nor off.
    if (track.property == AnimationProperty::Active) track.interpolation = AnimationInterpolation::Constant;
    if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
      return Fail(where, "keys must be a list of at least one {\"t\", \"value\"}");
    const Json& keys = t["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
      const Json& k = keys[i];
      std::string at = "key " + std::to_string(i) + ": ";
      if (!k.is_object() || !k.contains("t") || !k.contains("value"))
        return Fail(where, at + "expected {\"t\": seconds, \"value\": ...}");
      if (auto err = UnknownKey(k, {"t", "value"}); !err.empty()) return Fail(where, at + err);
      AnimationKey key;
      if (!ReadTime(k["t"], key.time)) return Fail(where, at + "t must be a time of 0 or more seconds");
      // AnimationTrack::Sample finds its keys by binary search, which needs this order. Equal
      // times are allowed and make a jump: with keys at 0, 1, 1 and 2, sampling at 1 gives the
      // second of the pair.
      if (!track.keys.empty() && key.time < track.keys.back().time)
        return Fail(where, at + "keys must be in time order");
      if (auto err = ReadKeyValue(track.property, k["value"], key.value); !err.empty())
        return Fail(where, at + "value: " + err);
      track.keys.push_back(key);
    }
    return true;
  }

  // Stores both ends and every condition as indices, so parameters and states must have been read
  // before.
  bool ReadTransitions(const Json& j) {
    if (!j.contains("transitions")) return true;
    const Json& list = j["transitions"];
    if (!list.is_array()) return Fail("transitions", detail::TypeError("a list", list));
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& t = list[i];
      std::string where = "transition " + std::to_string(i);
      if (!t.is_object()) return Fail(where, detail::TypeError("{\"from\", \"to\", \"conditions\"}", t));
      // A missing or non-text name becomes empty. ReadStates refuses empty state names, so the
      // lookups below fail and report it.
      std::string fromName = t.contains("from") && t["from"].is_string() ? t["from"].get<std::string>() : "";
      std::string toName = t.contains("to") && t["to"].is_string() ? t["to"].get<std::string>() : "";
      where += " (" + (fromName == "Any" ? fromName : Quote(fromName)) + " -> " + Quote(toName) + ")";
      if (auto err = UnknownKey(t, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                                    "canTransitionToSelf"});
          !err.empty())
        return Fail(where, err);
      AnimatorTransition tr;
      // For "Any" no lookup is made and tr.from keeps its initial value.
      if (fromName != "Any") {
        tr.from = c.FindState(fromName);
        if (tr.from < 0) return Fail(where, "no state " + Quote(fromName) + " to start from");
      }
      tr.to = c.FindState(toName);
      if (tr.to < 0) return Fail(where, "no state " + Quote(toName) + " to go to");
      if (!ReadFlag(t, "hasExitTime", tr.hasExitTime, where) ||
          !ReadFlag(t, "canTransitionToSelf", tr.canTransitionToSelf, where))
        return false;
      // When the key is missing the test stops early and tr.exitTime keeps its default; duration
      // below works the same way.
      if (t.contains("exitTime") && !ReadTime(t["exitTime"], tr.exitTime))
        return Fail(where, "exitTime must be a normalised time of 0 or more");
      if (t.contains("duration") && !ReadTime(t["duration"], tr.duration))
        return Fail(where, "duration must be 0 or more seconds");
      if (t.contains("conditions")) {
        const Json& conds = t["conditions"];
        if (!conds.is_array()) return Fail(where, "conditions: " + detail::TypeError("a list", conds));
        for (size_t k = 0; k < conds.size(); ++k) {
          AnimatorCondition cond;
          if (!ReadCondition(conds[k], where + " condition " + std::to_string(k), cond)) return false;
          tr.conditions.push_back(cond);
        }
      }
      // Without either it would be taken on every frame.
      if (tr.conditions.empty() && !tr.hasExitTime) return Fail(where, "needs a condition or an exit time");
      c.transitions.push_back(std::move(tr));
    }
    return true;
  }

  // A missing key counts as success and leaves out at the default the caller had. A false result
  // means that error has been set.
  bool ReadFlag(const Json& t, const char* key, bool& out, const std::string& where) {
    if (!t.contains(key)) return true;
    if (!t[key].is_boolean()) return Fail(where, std::string(key) + ": " + detail::TypeError("true or false", t[key]));
    out = t[key].get<bool>();
    return true;
  }

  bool ReadCondition(const Json& j, const std::string& where, AnimatorCondition& cond) {
    const char* shape = "expected {\"trigger\": name} or {\"bool\": name, \"equals\": true or false}";
    if (!j.is_object()) return Fail(where, shape);
    bool isTrigger = j.contains("trigger");
    // The two flags are equal when both keys are present or neither is; exactly one is allowed.
    if (isTrigger == j.contains("bool")) return Fail(where, shape);
    if (auto err = UnknownKey(j, {"trigger", "bool", "equals"}); !err.empty()) return Fail(where, err);
    const Json& name = j[isTrigger ? "trigger" : "bool"];
    if (!name.is_string()) return Fail(where, shape);
    cond.parameter = c.FindParameter(name.get<std::string>());
    auto wanted = isTrigger ? AnimatorParameterType::Trigger : AnimatorParameterType::Bool;
    // The name must exist with the matching type, so a bool named under "trigger" is refused. The
    // test for a negative index comes first because it guards the array access.
    if (cond.parameter < 0 || c.parameters[cond.parameter].type != wanted)
      return Fail(where, std::string("no ") + (isTrigger ? "trigger " : "bool ") + Quote(name.get<std::string>()));
    // Only a bool can be compared with a value. Without this key, cond.equals keeps its default.
    if (j.contains("equals")) {
      if (isTrigger || !j["equals"].is_boolean()) return Fail(where, shape);
      cond.equals = j["equals"].get<bool>();
    }
    return true;
  }
};

// Returns a controller in either case. On success valid_ is set and error is cleared; on failure
// error holds the fault, prefixed with where unless that is empty.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& json, const std::string& where,
                                                                 std::string& error) {
  auto controller = std::make_unique<AnimatorController>();
  ControllerReader reader{*controller, {}, {}};
  if (reader.Read(json)) {
    controller->valid_ = true;
    error.clear();
    return controller;
  }
  error = where.empty() ? reader.error : where + ": " + reader.error;
  auto empty = std::make_unique<AnimatorController>();  // nothing half-read stays behind
  return empty;
}

namespace {

// Every failure still gives an (invalid) asset, so the prefab or scene that
// names the controller loads and only its animators stay idle.
std::unique_ptr<Asset> LoadController(const std::string& path, std::string&) {
  std::string file = AssetDatabase::ResourceFile(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    platform::log::Warning("Animator: cannot read " + file);
    return std::make_unique<AnimatorController>();
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off, so malformed text gives a discarded value, which is
  // tested next.
  Json json = Json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) {
    platform::log::Warning("Animator: " + file + ": not valid JSON");
    return std::make_unique<AnimatorController>();
  }
  std::string error;
  // Passing the file name as where makes a logged fault begin with the file it came from.
  auto controller = AnimatorController::FromJson(json, file, error);
  if (!error.empty()) platform::log::Warning("Animator: " + error);
  return controller;
}

// Exists for the side effect of its initialiser, which registers the loader; the value itself is
// not needed, hence maybe_unused.
[[maybe_unused]] const bool LOADER_REGISTERED = [] {
  AssetDatabase::SetLoader(typeid(AnimatorController), LoadController);
  return true;
}();

}  // namespace

}  // namespace engine
