/*
 * Runs the life cycle of objects and components: creation, waking, enabling, disabling and the
 * hand-over to the world for destruction. Activity changes go through RefreshActive, which
 * compares the wanted state with the cached one and calls Activate or Deactivate; these reach the
 * children through RefreshActive again. Flags on the component keep Awake to one call and OnEnable
 * and OnDisable in pairs. Awake, OnEnable and OnDisable may change the object midway, so flags are
 * set before such a call and checked again after it.
 */
#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {

GameObject::GameObject(const std::string& name) {
  SetName(name);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, while this object's components still exist.
  transform_->children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  World& world = World::Current();
  std::unique_ptr<GameObject> object(new GameObject(name));
  GameObject* raw = object.get();
  Scene* scene = parent ? parent->GetGameObject()->GetScene() : &world.ActiveScene();
  raw->scene_ = scene;
  raw->transform_->parent_ = parent;
  (parent ? parent->children_ : scene->roots_).push_back(std::move(object));
  detail::TouchHierarchy();
  // The object was built inactive, and its scene and parent had to be set first because this call
  // reads both. It wakes here if the scene is loaded and the parent, if there is one, is active.
  raw->RefreshActive();
  return raw;
}

// Changes only the scene pointer, through the whole subtree; ownership and the active state stay
// as they were.
void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : transform_->children_) child->SetSceneRecursive(scene);
}

void GameObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  detail::TouchHierarchy();
}

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  Transform* parent = transform_->parent_;
  // Under an inactive parent, an object with activeSelf_ true still gets false here. When the
  // parent wakes, its Activate calls this again for the child, which then wakes too.
  bool shouldBe = activeSelf_ && !destroying_ && (!parent || parent->GetGameObject()->activeInHierarchy_) &&
                  scene_ && scene_->loaded_;
  // An unchanged state also ends the recursion, so the children are not visited.
  if (shouldBe == activeInHierarchy_) return;
  if (shouldBe) Activate();
  else Deactivate();
}

void GameObject::Activate() {
  // Set before any component wakes, because AttachComponent, SetEnabled and the children's
  // RefreshActive read it during the loops below.
  activeInHierarchy_ = true;
  detail::TouchHierarchy();
  everActive_ = true;
  // Index loops: Awake may add components or children.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->destroying_) continue;
    // A component added by an earlier Awake was already woken by AttachComponent when the loop
    // reaches it; this flag stops a second Awake.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      if (!activeInHierarchy_) return;  // Awake deactivated or destroyed the object
    }
    if (c->enabled_) EnableComponent(c);
  }
  // A child may leave this object while it wakes (a manager detaching to
  // the scene root in its Awake): walk a copy of the list, so the siblings
  // after it are not skipped. Children added meanwhile were woken by Create.
  std::vector<Ref<GameObject>> children;
  children.reserve(transform_->children_.size());
  for (const auto& child : transform_->children_) children.emplace_back(child.get());
  for (const Ref<GameObject>& child : children) {
    if (!activeInHierarchy_) break;
    if (GameObject* c = child.Get(); c && c->transform_->parent_ == transform_) c->RefreshActive();
  }
}

void GameObject::Deactivate() {
  // Cleared first, so the children see an inactive parent and a component switched on from within
  // OnDisable only records its flag.
  activeInHierarchy_ = false;
  detail::TouchHierarchy();
  World& world = World::Current();
  for (size_t i = 0; i < components_.size(); ++i) DisableComponent(components_[i].get());
  world.Routines().StopOwnedByObject(this);
  // OnDisable may move children away; walk a copy, like Activate.
  std::vector<Ref<GameObject>> children;
  children.reserve(transform_->children_.size());
  for (const auto& child : transform_->children_) children.emplace_back(child.get());
  for (const Ref<GameObject>& child : children)
    if (GameObject* c = child.Get(); c && c->transform_->parent_ == transform_) c->RefreshActive();
}

void GameObject::EnableComponent(Component* c) {
  if (c->enableCalled_ || c->destroying_) return;
  // Set before OnEnable, so a component that switches itself off in there still gets its matching
  // OnDisable.
  c->enableCalled_ = true;
  World& world = World::Current();
  world.OnComponentEnabled(c);
  c->OnEnable();
  if (!c->started_) world.QueueStart(c);
}

void GameObject::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  World::Current().OnComponentDisabled(c);
  c->OnDisable();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, unsigned hooks) {
  Component* c = component.get();
  c->gameObject_ = this;
  c->hooks_ = hooks;
  // AddComponent by name has set the type already; the registry is asked only when none is set.
  if (!c->typeInfo_) c->typeInfo_ = TypeRegistry::Get().TypeOf(c);
  components_.push_back(std::move(component));
  detail::TouchHierarchy();
  if (activeInHierarchy_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have deactivated the object, or disabled or destroyed the component, so all three
    // are checked again. On an inactive object both calls wait for Activate.
    if (activeInHierarchy_ && c->enabled_ && !c->destroying_) EnableComponent(c);
  }
  return c;
}

Component* GameObject::AddComponent(const std::string& typeName) {
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  // The isComponent test is what makes the static_cast below valid.
  if (!type || !type->isComponent || !type->create) return nullptr;
  std::unique_ptr<Object> made = type->create();
  auto* c = static_cast<Component*>(made.release());
  c->typeInfo_ = type;
  return AttachComponent(std::unique_ptr<Component>(c), type->hooks);
}

// ---- Component -------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }
const std::string& Component::GetTag() const { return gameObject_->GetTag(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  detail::TouchHierarchy();
  // On an inactive object only the flag changes; Activate reads it when the object wakes.
  if (!gameObject_ || !gameObject_->activeInHierarchy_) return;
  if (enabled) gameObject_->EnableComponent(this);
  else gameObject_->DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy_;
}

int Component::ClassIdOf(const std::type_info& type) {
  static std::unordered_map<std::type_index, int> ids;
  // The size is read before the insert, so the first type gets 0, the next 1, and a known type
  // keeps its number.
  return ids.try_emplace(std::type_index(type), static_cast<int>(ids.size())).first->second;
}

std::string Component::GetTypeName() const { return typeInfo_ ? typeInfo_->name : std::string(typeid(*this).name()); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy_ || destroying_) {
    // Routines cannot start on inactive objects; the body never runs.
    platform::log::Warning("Routine: cannot start a routine on inactive object \"" +
                           (gameObject_ ? gameObject_->GetName() : std::string("?")) + "\"");
    return {};
  }
  return World::Current().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
  RoutineHandle copy = handle;
  copy.Stop();
}

void Component::StopAllRoutines() { World::Current().Routines().StopOwnedBy(this); }

// ---- Destroy ---------------------------------------------------------------

void Destroy(Object* target, float delay) {
  if (!target) return;
  World::Current().QueueDestroy(target, delay);
}

void DestroyImmediate(Object* target) {
  if (!target) return;
  World::Current().DestroyNow(target);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* t = object->GetTransform();
  // A parent owns its children, so the object must leave it first or it would be freed along with
  // that parent.
  if (t->GetParent()) t->SetParent(nullptr, true);
  SceneManager::MoveGameObjectToScene(object, &World::Current().PersistentScene());
}

}  // namespace engine
