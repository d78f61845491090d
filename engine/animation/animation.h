#pragma once
// Animators: data-driven state machines that play keyframed clips on an
// object and its children, and call the object's components back through
// animation events.
//
// A controller is a shared asset, one JSON file per controller under
// resources/ ("Animations/ViewShowHide"):
//
//   { "type": "AnimatorController",
//     "parameters": [ { "name": "Show", "type": "trigger" },
//                     { "name": "Open", "type": "bool", "default": false } ],
//     "defaultState": "Hidden",                       // first state when left out
//     "states": [ { "name": "Hidden", "clip": "Hidden" },
//                 { "name": "Show", "clip": "Show", "speed": 1, "loop": false } ],
//     "transitions": [ { "from": "Any", "to": "Show", "conditions": [ { "trigger": "Show" } ] },
//                      { "from": "Show", "to": "Shown", "hasExitTime": true, "exitTime": 1 },
//                      { "from": "Shut", "to": "Open", "conditions": [ { "bool": "Open", "equals": true } ] } ],
//     "clips": { "Show": {
//         "length": 0.25,                              // seconds; the last key or event when left out
//         "tracks": [ { "path": "Panel", "property": "alpha", "interpolation": "linear",
//                       "keys": [ { "t": 0, "value": 0 }, { "t": 0.25, "value": 1 } ] } ],
//         "events": [ { "t": 0.25, "function": "OnShowDone", "arg": 1 } ] } } }
//
// Track properties and their key values: "position", "rotation" (Euler
// degrees) and "scale" ([x, y, z]; scale also takes one number) set the local
// transform; "color" ("#RRGGBB[AA]" or [r, g, b, a]) and "alpha" (a number)
// drive every IColorTarget component of the target object; "active" (true or
// false) activates the target. Interpolation is "linear" (the default) or
// "constant"; "active" is always constant. A track's path is relative to the
// animator's object ("" is the object itself).
//
// Transitions are checked once per frame, before the clip advances: the
// "Any" ones first, then those of the current state, in file order; the first
// whose conditions all hold (and whose exit time, in normalised time of the
// current state, has been reached) is taken, and the triggers it names are
// consumed. A trigger stays set until a transition consumes it or it is
// reset. An "Any" transition does not re-enter the current state unless it
// says "canTransitionToSelf": true. A transition needs a condition or an exit
// time. "duration" is read, but transitions are instant: there is no blending.
//
// A malformed file (bad JSON, an unknown key or property, a bad key list, a
// transition to a missing state, a condition on a missing parameter, an event
// without a function name) is refused with one log line naming the file and
// the state, clip, track or transition at fault. The asset is still made, but
// empty and invalid, so objects that name it load and their animators stay
// idle.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"

namespace engine {

// ---- the controller asset ---------------------------------------------------

enum class AnimatorParameterType { Trigger, Bool };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  bool defaultValue = false;  // bools only
};

enum class AnimationProperty { Position, Rotation, Scale, Color, Alpha, Active };
enum class AnimationInterpolation { Linear, Constant };

struct AnimationKey {
  float time = 0;       // seconds from the clip's start
  Vector4 value{0.0f};  // xyz for vectors, rgba for colours, x for alpha and active (0 or 1)
};

struct AnimationTrack {
  std::string path;
  AnimationProperty property = AnimationProperty::Position;
  AnimationInterpolation interpolation = AnimationInterpolation::Linear;
  std::vector<AnimationKey> keys;  // at least one, times never decreasing

  // The value at `time`: between two keys a linear blend, or the earlier
  // key's value when constant; the first key's value before it, exactly the
  // last key's value from its time on. Costs a binary search over the keys.
  Vector4 Sample(float time) const;
};

struct AnimationEvent {
  float time = 0;
  std::string function;
  Value arg;  // nothing, a bool, int, float or text
};

struct AnimationClip {
  std::string name;
  float length = 0;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips; -1: an empty state of length 0
  float speed = 1;
  bool loop = false;
};

struct AnimatorCondition {
  int parameter = -1;
  bool equals = true;  // bools: the value that passes; triggers: must be set
};

struct AnimatorTransition {
  static constexpr int ANY = -1;
  int from = ANY;
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  float duration = 0;
  bool canTransitionToSelf = false;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::vector<AnimationClip> clips;
  int defaultState = 0;

  // False for a file that was refused: such a controller has no states.
  bool IsValid() const { return valid_; }
  int FindState(const std::string& name) const;      // -1 when missing
  int FindParameter(const std::string& name) const;  // -1 when missing
  float StateLength(int state) const;                // seconds of the state's clip, 0 without one

  // Reads a controller from parsed JSON; `where` names it in `error`. Returns
  // an invalid controller, with `error` set, when the content is malformed.
  static std::unique_ptr<AnimatorController> FromJson(const Json& json, const std::string& where, std::string& error);

 private:
  bool valid_ = false;
};

// ---- the component ------------------------------------------------------------

enum class AnimatorUpdateMode { Scaled, Unscaled };
std::span<const std::pair<AnimatorUpdateMode, const char*>> EnumNames(AnimatorUpdateMode);

// Plays a controller on its object. Animators advance after LateUpdate, each
// frame, every enabled animator on an active object, in the order they were
// created. A disabled or inactive animator keeps its state and time and does
// not advance. Fields: controller (asset path), speed (multiplies every
// state's speed; below 0 counts as 0), updateMode ("scaled" game time or
// "unscaled" time, which runs while the game is paused).
//
// Animation events call the named method on every component of the
// animator's object whose registered type has it (components without the
// method are skipped; one warning per animator and name when none has it).
// They fire when the clip's time passes them, once per pass: an event at the
// entry time fires on entry, an event at the clip's end when the end is
// reached, and a looping clip fires its events again on every loop. The
// frame's pose is applied before its events fire. A handler may disable or
// destroy objects or change the state: the frame's remaining events are
// dropped when the animator is destroyed or disabled, when a handler
// deactivates its object, or when its state changes (an "active" track that
// deactivates the object in the same frame does not drop them).
//
// Cost per frame and animator: one sample per track of the current state (a
// binary search over its keys, the target found once and then kept), a pass
// over the clip's events, and a walk over the transitions. Values that did
// not change are not written again, so a still pose leaves transforms unmoved.
// Parameter calls look the name up among the controller's parameters.
class Animator : public Component {
 public:
  AssetRef<AnimatorController> controller;
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Scaled;

  void Awake() override;

  // Replaces the controller: parameters take their defaults and the default
  // state is entered at once (its entry shows on the next frame). Assigning
  // the field directly does the same when the animator next runs or is asked.
  void SetController(AnimatorController* value);
  // True with a valid controller to play.
  bool HasController() const;

  // Unknown names or a parameter of the other type log one warning per name.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;  // false for unknown names

  // Enters a state at once, at a normalised time (0 start, 1 end); its entry
  // events fire and its pose is applied when the animator next advances.
  // Exit-time transitions wait until the state has advanced a frame.
  void Play(const std::string& stateName, float normalizedTime = 0);
  bool HasState(const std::string& stateName) const;
  bool IsInState(const std::string& stateName) const;
  // "" without a valid controller.
  std::string GetCurrentStateName() const;
  // Time in the current state over its clip's length: 0 at entry, 1 at the
  // end; a looping state counts on past 1 (2.5 is half way through the third
  // pass); a state of length 0 reads 1.
  float GetNormalizedTime() const;

  // Internal: one frame of this animator (the animation system calls it).
  void Advance(float scaledDt);

  // Still motion, for players who are bothered by movement on screen: while
  // it is on, the position, rotation and scale tracks of animators on UI
  // objects (objects with a RectTransform) show the pose of their clip's
  // last key instead of moving, so pulses, bounces and spins stand still at
  // rest; alpha, colour and active tracks and every animation event play as
  // before (a view's show and hide become fades and still end on time).
  // Animators of scene objects are left alone: game animations may carry
  // rules. Per world; off by default. Costs nothing per frame.
  static void SetStillMotion(bool still);
  static bool StillMotion();

 private:
  struct Binding {
    Ref<GameObject> target;
    bool missingReported = false;
  };

  // Rebuilds the runtime state when the field names another controller;
  // false when there is nothing valid to play.
  bool EnsureBound();
  bool IsBound() const;
  int Parameter(const std::string& name, AnimatorParameterType type);
  void WarnOnce(const std::string& key, const std::string& line);
  void Enter(int state, float normalizedTime);
  int PickTransition(bool exitTimes) const;
  void TakeTransition(int transition);
  void Progress(double seconds, std::vector<const AnimationEvent*>& due);
  void ApplyPose();
  void ApplyTrack(const AnimationTrack& track, float time, GameObject* target);
  GameObject* ResolveTarget(int clip, int track);
  void SendEvent(const AnimationEvent& event);

  // Whether this animator's object is part of the UI (looked up once).
  bool IsOnUi();
  int onUi_ = -1;  // -1 not yet known, else 0 or 1

  // Runtime state for the controller in `bound_`.
  Ref<AnimatorController> bound_;
  bool hasBound_ = false;
  std::vector<char> values_;                     // per parameter: a bool's value, or a trigger set
  std::vector<std::vector<Binding>> bindings_;  // per clip, per track
  int state_ = -1;
  double time_ = 0;  // seconds into the current pass
  int loops_ = 0;    // completed passes of a looping state
  bool entryPending_ = false;
  uint64_t generation_ = 0;  // changes with every state entered
  std::set<std::string> warned_;
  bool registered_ = false;
};

}  // namespace engine
