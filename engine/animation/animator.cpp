/*
 * Plays a controller's clips on an object: each frame it picks at most one transition, moves the
 * clip time on, writes the pose and then calls the event methods. Public calls that change
 * something go through EnsureBound first, which rebuilds the runtime state when the controller
 * field names another asset; const queries read without rebuilding. Enter is where a state begins,
 * whether by default, by Play or by transition, and it raises a generation number. Advance and
 * ApplyPose compare that number after running outside code, so they stop as soon as a handler has
 * moved the animator to another state.
 */
#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/animation/animator_system.h"
#include "platform/log/log.h"

namespace engine {

namespace {

// Frame times add up in floating point, so 0.02 s five times lands a hair
// short of 0.1 s; events and clip ends within this margin count as reached.
constexpr double TIME_EPSILON = 1e-5;
// A looping clip shorter than this is held instead of wrapped thousands of times a frame.
constexpr double MIN_LOOP_LENGTH = 1e-3;
// Bounds the work of one huge frame: a looping 0.002 s clip covers at most 2 s in one call to
// Progress, and any time beyond that is dropped.
constexpr int MAX_PASSES_PER_FRAME = 1000;

const std::pair<AnimatorUpdateMode, const char*> UPDATE_MODE_NAMES[] = {
    {AnimatorUpdateMode::Scaled, "scaled"},
    {AnimatorUpdateMode::Unscaled, "unscaled"},
};

// Appends the events in (from, to], with both ends shifted up by the margin, so consecutive
// windows meet without overlap. A frame ending at 0.12 takes events up to 0.12001, and the next
// one starts just above 0.12001, so nothing fires twice or is lost. The inclusive form also takes
// events at `from` itself. The pointers refer into the clip, which must not change while they are
// in use.
void CollectEvents(const AnimationClip& clip, double from, double to, bool fromInclusive,
                   std::vector<const AnimationEvent*>& out) {
  double lo = fromInclusive ? from - TIME_EPSILON : from + TIME_EPSILON;
  double hi = to + TIME_EPSILON;
  for (const AnimationEvent& e : clip.events) {
    bool after = fromInclusive ? e.time >= lo : e.time > lo;
    if (after && e.time <= hi) out.push_back(&e);
  }
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The argument is unnamed because only its type matters, to choose the overload. The span views a
// static table, so it stays valid.
std::span<const std::pair<AnimatorUpdateMode, const char*>> EnumNames(AnimatorUpdateMode) { return UPDATE_MODE_NAMES; }

// ---- binding -------------------------------------------------------------------

void Animator::Awake() {
  // The flag keeps a repeated Awake from adding this animator twice, which would advance it twice
  // a frame.
  if (!registered_) {
    registered_ = true;
    World::Current().GetSystem<AnimatorSystem>().Add(this);
  }
  EnsureBound();
}

bool Animator::IsBound() const {
  AnimatorController* c = controller.Get();
  return hasBound_ && bound_.Get() == c && c && c->IsValid();
}

// Cheap when nothing changed, so every entry point can call it. When the field differs from
// bound_, all runtime state is dropped: parameter values set under the old controller are lost,
// and the cached track targets go too, since their indices belong to the old clips.
bool Animator::EnsureBound() {
  AnimatorController* c = controller.Get();
  // hasBound_ tells "never bound" from "bound to no controller", as bound_ is null in both cases.
  if (hasBound_ && bound_.Get() == c) return c && c->IsValid() && state_ >= 0;
  hasBound_ = true;
  bound_ = c;
  values_.clear();
  bindings_.clear();
  state_ = -1;
  time_ = 0;
  loops_ = 0;
  entryPending_ = false;
  if (!c || !c->IsValid()) return false;
  // values_ runs parallel to the controller's parameters, as bindings_ does to its clips and
  // tracks, so an index found in the asset is valid here too. Triggers start unset whatever their
  // default says.
  for (const AnimatorParameter& p : c->parameters)
    values_.push_back(p.type == AnimatorParameterType::Bool && p.defaultValue ? 1 : 0);
  bindings_.resize(c->clips.size());
  for (size_t i = 0; i < c->clips.size(); ++i) bindings_[i].resize(c->clips[i].tracks.size());
  Enter(c->defaultState, 0);
  return true;
}

void Animator::SetController(AnimatorController* value) {
  controller = AssetRef<AnimatorController>(value);
  EnsureBound();
}

bool Animator::HasController() const {
  AnimatorController* c = controller.Get();
  return c && c->IsValid();
}

void Animator::WarnOnce(const std::string& key, const std::string& line) {
  // insert reports true only for a new key. Callers prefix the key with its kind, so a parameter
  // and a state of the same name each get their own line.
  if (warned_.insert(key).second) platform::log::Warning(line);
}

// ---- parameters ----------------------------------------------------------------

int Animator::Parameter(const std::string& name, AnimatorParameterType type) {
  // Binding comes first so that values_ has a slot for the returned index, even before Awake has
  // run. Callers treat -1 as "do nothing".
  if (!EnsureBound()) return -1;
  int p = bound_->FindParameter(name);
  const char* wanted = type == AnimatorParameterType::Trigger ? "trigger" : "bool";
  if (p < 0 || bound_->parameters[p].type != type) {
    WarnOnce(std::string("parameter:") + name, "Animator: " + Quote(GetGameObject()->GetName()) + ": " +
                                                    bound_->GetPath() + " has no " + wanted + " " + Quote(name));
    return -1;
  }
  return p;
}

void Animator::SetTrigger(const std::string& name) {
  if (int p = Parameter(name, AnimatorParameterType::Trigger); p >= 0) values_[p] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
  if (int p = Parameter(name, AnimatorParameterType::Trigger); p >= 0) values_[p] = 0;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (int p = Parameter(name, AnimatorParameterType::Bool); p >= 0) values_[p] = value ? 1 : 0;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  if (!IsBound()) return false;
  int p = bound_->FindParameter(name);
  return p >= 0 && bound_->parameters[p].type == AnimatorParameterType::Trigger && values_[p];
}

bool Animator::GetBool(const std::string& name) const {
  AnimatorController* c = controller.Get();
  if (!c || !c->IsValid()) return false;
  int p = c->FindParameter(name);
  if (p < 0 || c->parameters[p].type != AnimatorParameterType::Bool) return false;
  return IsBound() ? values_[p] != 0 : c->parameters[p].defaultValue;  // not bound yet: as it will start
}

// ---- states --------------------------------------------------------------------

void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  // Raised even when the same state is entered again; comparing state_ alone would miss a restart.
  ++generation_;
  entryPending_ = true;
  loops_ = 0;
  time_ = 0;
  const AnimatorState& s = bound_->states[state];
  double length = bound_->StateLength(state);
  double n = std::max(0.0f, normalizedTime);
  // A state without length keeps time 0, and GetNormalizedTime reports it as 1, so an exit time of
  // 1 counts as reached once it has played a frame.
  if (length <= 0) return;
  // With a 0.4 s clip and a normalised time of 2.5, a looping state starts at loop 2 and 0.2 s,
  // while a non-looping one is clamped to its end at 0.4 s.
  if (s.loop && length > MIN_LOOP_LENGTH) {
    loops_ = static_cast<int>(std::floor(n));
    time_ = (n - loops_) * length;
  } else {
    time_ = std::min(n, 1.0) * length;
  }
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
  if (!EnsureBound()) return;
  int s = bound_->FindState(stateName);
  if (s < 0) {
    WarnOnce("state:" + stateName, "Animator: " + Quote(GetGameObject()->GetName()) + ": " + bound_->GetPath() +
                                       " has no state " + Quote(stateName));
    return;
  }
  // Playing the current state restarts it. Triggers already set stay set and may cause a
  // transition on the next frame.
  Enter(s, normalizedTime);
}

bool Animator::HasState(const std::string& stateName) const {
  AnimatorController* c = controller.Get();
  return c && c->IsValid() && c->FindState(stateName) >= 0;
}

std::string Animator::GetCurrentStateName() const {
  AnimatorController* c = controller.Get();
  if (!c || !c->IsValid()) return "";
  return c->states[IsBound() ? state_ : c->defaultState].name;
}

bool Animator::IsInState(const std::string& stateName) const {
  return HasController() && GetCurrentStateName() == stateName;
}

float Animator::GetNormalizedTime() const {
  if (!IsBound()) return 0;
  double length = bound_->StateLength(state_);
  if (length <= 0) return 1;
  return static_cast<float>(loops_ + time_ / length);
}

// ---- transitions ---------------------------------------------------------------

int Animator::PickTransition(bool exitTimes) const {
  const AnimatorController& c = *bound_.Get();
  float normalized = GetNormalizedTime();
  // "Any" transitions take precedence over the state's own.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < c.transitions.size(); ++i) {
      const AnimatorTransition& t = c.transitions[i];
      if (pass == 0 ? t.from != AnimatorTransition::ANY : t.from != state_) continue;
      if (t.from == AnimatorTransition::ANY && t.to == state_ && !t.canTransitionToSelf) continue;
      // In a looping state the normalised time keeps growing, so once an exit time of 1 is reached
      // it stays reached, and a condition met later passes at once.
      if (t.hasExitTime && (!exitTimes || normalized + TIME_EPSILON < t.exitTime)) continue;
      // An empty condition list holds, which lets a transition with only an exit time through.
      bool holds = std::all_of(t.conditions.begin(), t.conditions.end(),
                               [&](const AnimatorCondition& k) {
                                 // Triggers ignore `equals`; they pass only while set.
                                 bool set = values_[k.parameter] != 0;
                                 return c.parameters[k.parameter].type == AnimatorParameterType::Trigger
                                            ? set
                                            : set == k.equals;
                               });
      if (holds) return static_cast<int>(i);
    }
  }
  return -1;
}

void Animator::TakeTransition(int transition) {
  const AnimatorTransition& t = bound_->transitions[transition];
  // Only the triggers this transition names are cleared; others wait for a later one.
  for (const AnimatorCondition& k : t.conditions)
    if (bound_->parameters[k.parameter].type == AnimatorParameterType::Trigger) values_[k.parameter] = 0;
  Enter(t.to, 0);
}

// ---- advancing -----------------------------------------------------------------

void Animator::Progress(double seconds, std::vector<const AnimationEvent*>& due) {
  const AnimatorState& s = bound_->states[state_];
  const AnimationClip& clip = bound_->clips[s.clip];
  double length = clip.length;
  double t = time_;
  if (length <= 0) return;
  bool loop = s.loop && length > MIN_LOOP_LENGTH;
  double remaining = seconds;
  for (int pass = 0; pass < MAX_PASSES_PER_FRAME; ++pass) {
    double end = std::min(t + remaining, length);
    // Snapping to the exact length makes a pass that falls a hair short count as finished. A
    // finished clip then stays there, and its empty window fires no event again.
    if (end >= length - TIME_EPSILON) end = length;
    CollectEvents(clip, t, end, false, due);
    remaining -= end - t;
    t = end;
    if (t < length || !loop) break;
    // The end of one pass is the start of the next: its entry events fire now.
    t = 0;
    ++loops_;
    CollectEvents(clip, 0, 0, true, due);
    if (remaining <= 0) break;
  }
  time_ = t;
}

void Animator::Advance(float scaledDt) {
  if (!EnsureBound()) return;
  float dt = updateMode == AnimatorUpdateMode::Unscaled ? Time::UnscaledDeltaTime() : scaledDt;
  double seconds = static_cast<double>(std::max(0.0f, dt)) * std::max(0.0f, speed);

  // A state that has not played yet cannot have reached an exit time.
  if (int t = PickTransition(!entryPending_); t >= 0) TakeTransition(t);

  // Read after the transition, so a newly entered state already advances in this frame.
  const AnimatorState& state = bound_->states[state_];
  std::vector<const AnimationEvent*> due;
  if (state.clip >= 0) {
    // Takes the events at the entry time itself; Progress starts just above it, so none is
    // collected twice.
    if (entryPending_) CollectEvents(bound_->clips[state.clip], time_, time_, true, due);
    Progress(seconds * state.speed, due);
  }
  // Cleared before any handler runs, so that a Play called from one can set it again for the next
  // frame.
  entryPending_ = false;

  Ref<Animator> self(this);
  uint64_t generation = generation_;
  ApplyPose();
  if (!self || generation_ != generation) return;
  bool wasRunning = IsActiveAndEnabled();  // the pose itself may deactivate the object
  for (const AnimationEvent* event : due) {
    SendEvent(*event);
    // The due pointers belong to the state that was playing, so a state change drops the rest.
    if (!self || IsDestroyed() || !IsEnabled() || generation_ != generation) return;
    if (wasRunning && !IsActiveAndEnabled()) return;
  }
}

// ---- the pose ------------------------------------------------------------------

GameObject* Animator::ResolveTarget(int clip, int track) {
  Binding& b = bindings_[clip][track];
  // The path is searched only while no live target is cached. A missing object is looked for again
  // every frame, since it may appear later, but warned about once until found.
  if (GameObject* g = b.target.Get(); g && !g->IsDestroyed()) return g;
  const AnimationTrack& t = bound_->clips[clip].tracks[track];
  Transform* found = GetTransform()->Find(t.path);
  if (!found || found->GetGameObject()->IsDestroyed()) {
    if (!b.missingReported) {
      b.missingReported = true;
      platform::log::Warning("Animator: " + Quote(GetGameObject()->GetName()) + ": clip " +
                             Quote(bound_->clips[clip].name) + " of " + bound_->GetPath() + " track " +
                             std::to_string(track) + ": no object at " + Quote(t.path));
    }
    return nullptr;
  }
  b.target = found->GetGameObject();
  b.missingReported = false;
  return found->GetGameObject();
}

void Animator::ApplyPose() {
  int clip = bound_->states[state_].clip;
  if (clip < 0) return;
  Ref<Animator> self(this);
  uint64_t generation = generation_;
  float time = static_cast<float>(time_);
  const AnimationClip& c = bound_->clips[clip];
  for (size_t i = 0; i < c.tracks.size(); ++i) {
    GameObject* target = ResolveTarget(clip, static_cast<int>(i));
    if (!target) continue;
    ApplyTrack(c.tracks[i], time, target);
    // Activating objects runs their OnEnable and OnDisable, which may change anything.
    if (!self || generation_ != generation) return;
  }
}

void Animator::SetStillMotion(bool still) { World::Current().GetSystem<AnimatorSystem>().stillMotion = still; }

bool Animator::StillMotion() { return World::Current().GetSystem<AnimatorSystem>().stillMotion; }

bool Animator::IsOnUi() {
  // Looks at the animator's own object, not at the track's target, and keeps the answer for good.
  if (onUi_ < 0) {
    onUi_ = 0;
    // By name: the UI module sits above this one.
    for (const auto& component : GetGameObject()->GetComponentList())
      if (component && component->GetTypeName() == "RectTransform") onUi_ = 1;
  }
  return onUi_ == 1;
}

void Animator::ApplyTrack(const AnimationTrack& track, float time, GameObject* target) {
  const bool moves = track.property == AnimationProperty::Position || track.property == AnimationProperty::Rotation ||
                     track.property == AnimationProperty::Scale;
  // Sampling at the last key's time yields the resting pose, while time_ and the events run on
  // unchanged.
  if (moves && !track.keys.empty() && StillMotion() && IsOnUi()) time = track.keys.back().time;
  Vector4 v = track.Sample(time);
  Transform* tr = target->GetTransform();
  // Unchanged values are not written, so still poses do not mark transforms as moved.
  switch (track.property) {
    case AnimationProperty::Position:
      if (tr->GetLocalPosition() != Vector3(v)) tr->SetLocalPosition(Vector3(v));
      break;
    case AnimationProperty::Rotation: {
      Quaternion q = math::Euler(Vector3(v));
      if (tr->GetLocalRotation() != glm::normalize(q)) tr->SetLocalRotation(q);
      break;
    }
    case AnimationProperty::Scale:
      if (tr->GetLocalScale() != Vector3(v)) tr->SetLocalScale(Vector3(v));
      break;
    case AnimationProperty::Color:
    case AnimationProperty::Alpha: {
      const auto& list = target->GetComponentList();
      for (size_t i = 0; i < list.size(); ++i) {  // by index: a setter may add components
        auto* colored = ComponentCast<IColorTarget>(list[i].get());
        if (!colored || list[i]->IsDestroyed()) continue;
        // Alpha leaves the colour channels alone, but a colour track writes all four, so of two
        // such tracks on one target the later in the list decides the alpha.
        if (track.property == AnimationProperty::Alpha) {
          if (colored->GetAlpha() != v.x) colored->SetAlpha(v.x);
        } else {
          Color c(v.x, v.y, v.z, v.w);
          if (!(colored->GetColor() == c)) colored->SetColor(c);
        }
      }
      break;
    }
    case AnimationProperty::Active: {
      bool active = v.x > 0.5f;
      if (target->IsActiveSelf() != active) target->SetActive(active);
      break;
    }
  }
}

// ---- events --------------------------------------------------------------------

void Animator::SendEvent(const AnimationEvent& event) {
  struct Call {
    Ref<Component> receiver;
    const MethodInfo* method;
  };
  // Receivers are gathered before any call, because a handler may add components and so change the
  // list being walked.
  std::vector<Call> calls;
  for (const auto& c : GetGameObject()->GetComponentList()) {
    if (c->IsDestroyed() || !c->GetTypeInfo()) continue;
    if (const MethodInfo* m = c->GetTypeInfo()->FindMethod(event.function)) calls.push_back({c.get(), m});
  }
  if (calls.empty()) {
    WarnOnce("event:" + event.function, "Animator: " + Quote(GetGameObject()->GetName()) + ": no component has the event method " +
                                            Quote(event.function) + " (state " +
                                            Quote(bound_->states[state_].name) + " of " + bound_->GetPath() + ")");
    return;
  }
  // Receivers are held by reference: one call may destroy the next receiver, or this animator.
  for (const Call& call : calls)
    if (Component* c = call.receiver.Get(); c && !c->IsDestroyed()) call.method->call(c, event.arg);
}

// ---- registration --------------------------------------------------------------

DW_REGISTER_COMPONENT(Animator, "Animator") {
  t.Field("controller", &Animator::controller);
  t.Field("speed", &Animator::speed);
  t.Field("updateMode", &Animator::updateMode);
  t.Method("SetTrigger", &Animator::SetTrigger);
  t.Method("ResetTrigger", &Animator::ResetTrigger);
  // Wrapped because an event carries one argument and Play takes two; the state starts at time 0.
  // An argument that does not convert to text is ignored.
  t.Call("Play", [](Animator& a, const Value& v) {
    std::string state;
    if (ConvertValue(v, state)) a.Play(state);
  }, true);
}

}  // namespace engine
