/*
 * Runs the game frame by frame: it owns the scenes, systems, routines, tweens and clock, and
 * drives them in a fixed order. Step advances the clock, catches up on fixed steps, then updates,
 * animates, renders and finally frees what was queued for destruction. Components enter and leave
 * per-frame lists as they are enabled and disabled, and their Start runs before their first
 * update. Removing a list entry only blanks its slot, and the gaps close at the end of the frame,
 * so a list can change while it is being walked. Shutdown tears everything down once, while the
 * systems still exist.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {
namespace {
World* current = nullptr;
// Bounds the catch-up work in one frame, so slow fixed steps cannot pile up ever more steps.
constexpr int MAX_FIXED_STEPS = 8;
}  // namespace

// Worlds nest: the new one becomes current, and its destructor makes the previous one current
// again. They must therefore be destroyed in reverse order of creation.
World::World(WorldOptions options) : options_(options) {
  previous_ = current;
  current = this;
  Random::InitState(options.seed);
  persistent_ = std::make_unique<Scene>();
  persistent_->name_ = "DontDestroyOnLoad";
  persistent_->loaded_ = true;
  persistent_->persistent_ = true;
}

World::~World() {
  // Runs first because destroying objects calls OnDestroy and notifies the systems, which are
  // released only afterwards.
  Shutdown();
  systems_.clear();
  systemOrder_.clear();
  assets_.Clear();
  current = previous_;
}

double World::RealTime() const {
  if (options_.simulatedRealTime) return clock_.realtime;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
}

World& World::Current() {
  if (!current) {
    platform::log::Error("Engine: no world is running");
    std::abort();  // our own mistake, not input
  }
  return *current;
}

World* World::TryCurrent() { return current; }

System& World::AddSystem(std::type_index type, std::unique_ptr<System> system) {
  System& ref = *system;
  systems_[type] = std::move(system);
  systemOrder_.push_back(&ref);
  // Lower priorities run first; the stable sort keeps systems of equal priority in the order they
  // were added.
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](System* a, System* b) { return a->Priority() < b->Priority(); });
  return ref;
}

// Does not return null: with no active scene it picks the first one, creating an empty scene if
// there is none.
Scene& World::ActiveScene() {
  if (active_) return *active_;
  if (scenes_.empty()) CreateScene("Untitled", "", -1);
  active_ = scenes_.front().get();
  return *active_;
}

Scene& World::PersistentScene() { return *persistent_; }

Scene* World::CreateScene(const std::string& name, const std::string& path, int buildIndex) {
  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  scene->path_ = path;
  scene->buildIndex_ = buildIndex;
  scene->loaded_ = true;
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  detail::TouchHierarchy();
  if (!active_) active_ = raw;
  return raw;
}

void World::RemoveScene(Scene* scene) {
  if (!scene || scene->persistent_) return;
  while (!scene->roots_.empty()) DestroyNow(scene->roots_.back().get());
  scene->loaded_ = false;
  // Cleared before the scene is freed so that it cannot dangle; the first remaining scene then
  // takes over.
  if (active_ == scene) active_ = nullptr;
  std::erase_if(scenes_, [scene](const auto& s) { return s.get() == scene; });
  detail::TouchHierarchy();
  if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
  for (System* s : systemOrder_) s->OnSceneUnloaded();
}

// ---- per-frame lists ------------------------------------------------------

void World::OnComponentEnabled(Component* c) {
  static constexpr unsigned HOOKS[3] = {detail::HOOK_UPDATE, detail::HOOK_FIXED_UPDATE, detail::HOOK_LATE_UPDATE};
  for (int i = 0; i < 3; ++i) {
    // An index of -1 means the component is not in that list, so enabling it twice does not add it
    // twice. Lists 0, 1 and 2 hold Update, FixedUpdate and LateUpdate.
    if (!(c->hooks_ & HOOKS[i]) || c->listIndex_[i] >= 0) continue;
    c->listIndex_[i] = static_cast<int>(lists_[i].size());
    lists_[i].push_back(c);
  }
}

void World::OnComponentDisabled(Component* c) {
  for (int i = 0; i < 3; ++i) {
    if (c->listIndex_[i] < 0) continue;
    // Blanked, not erased: erasing would shift later entries under a running UpdateList and make
    // their stored indexes wrong.
    lists_[i][c->listIndex_[i]] = nullptr;
    c->listIndex_[i] = -1;
    listsDirty_ = true;
  }
}

void World::Compact() {
  if (!listsDirty_) return;
  for (int i = 0; i < 3; ++i) {
    auto& list = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      // Each survivor's stored index moves with it. In [A, null, B], B goes from slot 2 to slot 1,
      // and a later disable must blank slot 1.
      list[r]->listIndex_[i] = static_cast<int>(w);
      list[w++] = list[r];
    }
    list.resize(w);
  }
  listsDirty_ = false;
}

void World::QueueStart(Component* c) {
  // Keeps a component from being queued twice, for instance when it is enabled again while still
  // waiting.
  if (c->startQueued_ || c->started_) return;
  c->startQueued_ = true;
  pendingStart_.emplace_back(c);
}

void World::RunPendingStarts() {
  // Start may create components that need their own Start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    // Walked by index, since Start may grow the queue and invalidate iterators.
    Component* c = pendingStart_[i].Get();
    if (!c || c->started_ || c->destroying_) continue;
    if (!c->IsActiveAndEnabled()) continue;  // stays pending until enabled again
    // Set before the call, so that a QueueStart from inside Start does nothing.
    c->started_ = true;
    c->startQueued_ = false;
    c->Start();
  }
  std::erase_if(pendingStart_, [](const Ref<Component>& r) {
    Component* c = r.Get();
    if (!c || c->started_ || c->destroying_) {
      if (c) c->startQueued_ = false;
      return true;
    }
    return false;
  });
}

void World::UpdateList(int list, void (Component::*call)()) {
  auto& components = lists_[list];
  const size_t n = components.size();  // components enabled during the pass wait a frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = components[i];
    // Skips slots blanked during this pass, and components whose Start has not run yet.
    if (c && c->started_ && !c->destroying_) (c->*call)();
  }
}

// ---- the frame -------------------------------------------------------------

void World::Step(double unscaledSeconds) {
  Clock& k = clock_;
  // Negative time counts as zero and long frames are cut to the maximum, so a stall does not
  // become one huge step. Simulated real time below still takes the uncut value.
  double dt = std::min<double>(std::max(0.0, unscaledSeconds), k.maximumDeltaTime);
  k.frameCount++;
  k.unscaledDeltaTime = static_cast<float>(dt);
  k.deltaTime = static_cast<float>(dt * k.timeScale);
  k.unscaledTime += dt;
  k.time += dt * k.timeScale;
  if (options_.simulatedRealTime) k.realtime += unscaledSeconds;
  else k.realtime = RealTime();

  ProcessSceneOperations();
  for (System* sys : Systems()) sys->BeginFrame();

  k.fixedAccumulator += dt * k.timeScale;
  int steps = 0;
  // The small tolerance stops rounding from delaying a step that is due. With a fixed step of 0.02
  // and 0.05 accumulated, two steps run and 0.01 carries over to the next frame.
  while (k.fixedAccumulator + 1e-9 >= k.fixedDeltaTime && steps < MAX_FIXED_STEPS) {
    k.inFixedStep = true;
    RunPendingStarts();
    UpdateList(1, &Component::FixedUpdate);
    for (System* sys : Systems()) sys->FixedStep(k.fixedDeltaTime);
    // Advanced after FixedUpdate and the systems, so they see the time at the start of the step,
    // while the routines resumed below see its end.
    k.fixedTime += k.fixedDeltaTime;
    k.fixedAccumulator -= k.fixedDeltaTime;
    routines_.ResumeFixedStep();
    k.inFixedStep = false;
    ++steps;
  }
  // Drops backlog that the step limit left over. With a fixed step of 0.02 and 0.3 accumulated,
  // eight steps leave 0.14, which is cut to 0.02.
  if (steps == MAX_FIXED_STEPS) k.fixedAccumulator = std::min<double>(k.fixedAccumulator, k.fixedDeltaTime);

  // Needed again here, as a frame may have had no fixed step, or its steps may have created new
  // components.
  RunPendingStarts();
  UpdateList(0, &Component::Update);
  routines_.ResumeFrame();
  tweens_.Advance(k.deltaTime, k.unscaledDeltaTime);
  UpdateList(2, &Component::LateUpdate);
  for (System* sys : Systems()) sys->Animate(k.deltaTime);
  for (System* sys : Systems()) sys->Render();
  routines_.ResumeEndOfFrame();
  // Comes after rendering and the end-of-frame routines, so an object destroyed during the frame
  // stays valid until then.
  ProcessDestroys();
  for (System* sys : Systems()) sys->EndFrame();
  Compact();
}

// Step asks for the list anew in each phase, so a system added during one phase takes part from
// the next.
std::vector<System*> World::Systems() const {
  // A copy: a system made inside a phase (on first use) must not reorder the walk.
  return systemOrder_;
}

void World::Run(int frames, double dt) {
  // A quit request lets the current step finish and prevents the next one.
  for (int i = 0; i < frames && !quitRequested; ++i) Step(dt);
}

// ---- destroying ------------------------------------------------------------

void World::QueueDestroy(Object* target, float delay) {
  if (delay > 0) {
    // The delay counts game time, so it stretches with the time scale and stands still at scale
    // zero.
    timedDestroy_.push_back({Ref<Object>(target), clock_.time + delay});
    return;
  }
  pendingDestroy_.emplace_back(target);
}

void World::ProcessDestroys() {
  // The index stays put after an erase, because the next entry has moved into that slot.
  for (size_t i = 0; i < timedDestroy_.size();) {
    if (timedDestroy_[i].at <= clock_.time + 1e-9) {
      pendingDestroy_.push_back(timedDestroy_[i].target);
      timedDestroy_.erase(timedDestroy_.begin() + i);
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy more; those go in the same pass.
  for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
    Object* o = pendingDestroy_[i].Get();
    if (o) DestroyNow(o);
  }
  pendingDestroy_.clear();
}

void World::DestroyNow(Object* target) {
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    // Ends re-entry when an OnDestroy callback destroys the same object again.
    if (go->destroying_) return;
    DestroyTree(go);
    // Free it: remove from its parent's children or its scene's roots.
    Transform* t = go->GetTransform();
    auto& list = t->SiblingList();
    // Searched for only now, since callbacks in DestroyTree may have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [go](const auto& p) { return p.get() == go; });
    if (it != list.end()) {
      // Taken out of the list before being freed, so destructors do not run while the list is half
      // erased. Its children are freed with it.
      std::unique_ptr<GameObject> owned = std::move(*it);
      list.erase(it);
      owned.reset();
    }
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->destroying_ || dynamic_cast<Transform*>(c)) return;  // a transform goes with its object
    DestroyComponent(c);
    GameObject* owner = c->gameObject_;
    auto& comps = owner->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
  } else if (target) {
    platform::log::Warning("Engine: shared assets live for the whole run and are not destroyed (\"" +
                           target->GetName() + "\")");
  }
}

// Runs the component's teardown but does not free it; the caller does. Disabling comes first,
// while the component is not yet marked as destroying, and OnDestroy is called only if it was
// awoken.
void World::DestroyComponent(Component* c) {
  GameObject* go = c->gameObject_;
  bool wasEnabled = c->enableCalled_;
  if (wasEnabled) go->DisableComponent(c);
  c->destroying_ = true;
  detail::TouchHierarchy();
  routines_.StopOwnedBy(c);
  if (c->awoken_) c->OnDestroy();
  // The per-frame lists hold raw pointers, so the component must be out of them before it is
  // freed. If it already left, its indexes are -1 and nothing happens.
  OnComponentDisabled(c);
  (void)wasEnabled;
}

void World::DestroyTree(GameObject* object) {
  // Marked before any callback runs, so a nested destroy of this object returns at once. The loops
  // below go by index because callbacks may change the lists.
  object->destroying_ = true;
  detail::TouchHierarchy();
  // Disable first (the subtree stops being active), then destroy each component.
  if (object->activeInHierarchy_) object->Deactivate();
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    if (!c->destroying_) DestroyComponent(c);
  }
  for (size_t i = 0; i < object->transform_->children_.size(); ++i) {
    GameObject* child = object->transform_->children_[i].get();
    if (!child->destroying_) DestroyTree(child);
  }
}

// ---- application events ----------------------------------------------------

template <class F>
void World::ForEachComponent(F&& f) {
  // Gathers references first and checks each again before its call, because a callback may destroy
  // or disable components that come later.
  std::vector<GameObject*> objects;
  detail::CollectObjects(objects, false);
  std::vector<Ref<Component>> comps;
  for (GameObject* o : objects)
    for (const auto& c : o->components_)
      if (c->IsActiveAndEnabled()) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) f(c);
}

void World::SendApplicationPause(bool p) {
  paused = p;
  ForEachComponent([p](Component* c) { c->OnApplicationPause(p); });
}

void World::SendApplicationFocus(bool f) {
  focused = f;
  ForEachComponent([f](Component* c) { c->OnApplicationFocus(f); });
}

void World::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
  // Stops routines before objects go away; the second StopAll below catches any that OnDestroy
  // started. The queues are likewise emptied last, as callbacks may have added to them.
  routines_.StopAll();
  while (!scenes_.empty()) RemoveScene(scenes_.back().get());
  while (!persistent_->roots_.empty()) DestroyNow(persistent_->roots_.back().get());
  pendingDestroy_.clear();
  timedDestroy_.clear();
  pendingStart_.clear();
  tweens_.Clear();
  routines_.StopAll();
  Compact();
}

// ---- Time, Application ------------------------------------------------------

float Time::DeltaTime() {
  auto& k = World::Current().GetClock();
  // Inside a fixed step this is the fixed step length, so the same movement code works in Update
  // and FixedUpdate.
  return k.inFixedStep ? k.fixedDeltaTime : k.deltaTime;
}
float Time::UnscaledDeltaTime() { return World::Current().GetClock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return World::Current().GetClock().fixedDeltaTime; }
// The lower limit keeps the step above zero; at zero the accumulator would not shrink and each
// frame would use up the full step limit.
void Time::SetFixedDeltaTime(float s) { World::Current().GetClock().fixedDeltaTime = std::max(0.0005f, s); }
float Time::GetTime() {
  auto& k = World::Current().GetClock();
  return static_cast<float>(k.inFixedStep ? k.fixedTime : k.time);
}
// Reads the frame clock even inside a fixed step, where GetTime returns the fixed time.
double Time::GetTimeDouble() { return World::Current().GetClock().time; }
float Time::UnscaledTime() { return static_cast<float>(World::Current().GetClock().unscaledTime); }
float Time::RealtimeSinceStartup() { return static_cast<float>(World::Current().RealTime()); }
float Time::TimeScale() { return World::Current().GetClock().timeScale; }
// Negative scales become zero, which pauses game time instead of running it backwards.
void Time::SetTimeScale(float s) { World::Current().GetClock().timeScale = std::max(0.0f, s); }
uint64_t Time::FrameCount() { return World::Current().GetClock().frameCount; }
bool Time::InFixedStep() { return World::Current().GetClock().inFixedStep; }

void Application::SetTargetFrameRate(int fps) { World::Current().targetFrameRate = fps; }
int Application::TargetFrameRate() { return World::Current().targetFrameRate; }
void Application::Quit() { World::Current().quitRequested = true; }
bool Application::IsQuitting() { return World::Current().quitRequested; }
bool Application::IsFocused() { return World::Current().focused; }
bool Application::IsPaused() { return World::Current().paused; }

}  // namespace engine
