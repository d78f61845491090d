// Building live objects from a parsed blueprint: every object and component
// is made first, then every field is read (so paths can point anywhere in the
// tree), then the tree wakes.

#include <unordered_map>

#include "engine/core/content.h"
#include "engine/core/content_internal.h"
#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {
namespace {

using content::detail::FieldScope;
using content::detail::IsRelative;
using content::detail::Split;

// Turns a blueprint tree into live objects, with a fresh Builder for each prefab copy or scene.
// Create walks the blueprint and fills `scopeRoots` and `pending`; ApplyFields then hands the
// pending values to their field readers, and Resolve answers the paths those readers meet with
// objects Create has made. ContentAccess writes the internal state of objects and scenes directly,
// without going through setters. The order Create, ApplyFields, Refresh is fixed: Resolve finds
// only what Create has registered, and Refresh wakes the tree, so it comes last.
struct Builder {
  Scene* scene = nullptr;
  bool sceneMode = false;
  std::vector<GameObject*> sceneRoots;
  // Scope number to the live object where that scope's paths start. Scope 0 of a scene has no
  // entry here: its paths start among `sceneRoots`.
  std::unordered_map<int, GameObject*> scopeRoots;
  const std::unordered_map<uint64_t, Object*>* externals = nullptr;
  std::string file;
  struct PendingFields {
    Component* component;
    // Points into the blueprint being built, which must stay alive and unchanged until ApplyFields
    // is done.
    const ComponentBlueprint* bp;
    GameObject* owner;
  };
  std::vector<PendingFields> pending;

  GameObject* Create(const ObjectBlueprint& bp, Transform* parent, std::vector<std::unique_ptr<GameObject>>* roots);

  // Finds the object a path names, with `ok` false when there is none. "$id:N" is looked up among
  // the objects outside a copied tree; any other path picks a starting transform and then steps
  // down one name at a time. It must agree with BlueprintIndex::Resolve, which checks the same
  // paths when a file is parsed.
  Object* Resolve(int scope, GameObject* owner, const std::string& path, bool& ok) {
    ok = false;
    if (path.rfind("$id:", 0) == 0) {
      if (!externals) return nullptr;
      auto it = externals->find(std::strtoull(path.c_str() + 4, nullptr, 10));
      if (it == externals->end()) return nullptr;
      ok = true;
      return it->second;
    }
    std::vector<std::string> parts = Split(path);
    Transform* t = nullptr;
    size_t first = 0;
    if (IsRelative(path)) {
      t = owner->GetTransform();
    } else if (scope == 0 && sceneMode) {
      // A scene has no single root object, so an empty path names nothing here, while in a prefab
      // scope it names the scope's root.
      if (parts.empty()) return nullptr;
      for (size_t i = 0; i < sceneRoots.size(); ++i)
        if (sceneRoots[i]->GetName() == parts[0] || parts[0] == "#" + std::to_string(i)) {
          t = sceneRoots[i]->GetTransform();
          break;
        }
      // The first name was used up choosing the scene root: "Stage/Balls" starts at root "Stage"
      // and only "Balls" is left to walk.
      first = 1;
    } else {
      auto it = scopeRoots.find(scope);
      t = it == scopeRoots.end() ? nullptr : it->second->GetTransform();
    }
    for (size_t i = first; t && i < parts.size(); ++i) t = t->Find(parts[i]);
    if (!t) return nullptr;
    ok = true;
    return t->GetGameObject();
  }

  void ApplyFields() {
    for (PendingFields& p : pending) {
      ReadContext ctx;
      ctx.file = file;
      ctx.objectPath = p.owner->GetName();
      GameObject* owner = p.owner;
      for (const auto& [key, value] : p.bp->fields.items()) {
        const int scope = FieldScope(*p.bp, key);
        // Set anew for each field, because an override can give one field of a component a
        // different scope from the field next to it.
        ctx.resolve = [this, scope, owner](const std::string& path, bool& ok) { return Resolve(scope, owner, path, ok); };
        const FieldInfo* f = p.bp->type->FindField(key);
        std::string err = f ? f->read(p.component, value, ctx) : "unknown field";
        // A field that fails is logged and skipped; the remaining fields are still read and the
        // object stays.
        if (!err.empty())
          platform::log::Warning("Content: " + file + ": " + ctx.objectPath + ": " + p.bp->type->name + "." + key +
                                 ": " + err);
      }
    }
  }
};

}  // namespace

// The loader makes objects without waking them: every field is set before Awake.
struct ContentAccess {
  static GameObject* BuildObject(const ObjectBlueprint& bp, Transform* parent, Scene* scene,
                                 std::vector<std::unique_ptr<GameObject>>* roots) {
    std::unique_ptr<GameObject> o(new GameObject(bp.name));
    // Taken before the move below gives ownership to the parent's child list or, without a parent,
    // to `roots`. `roots` is used only in that second case, so it may be null when there is a
    // parent.
    GameObject* raw = o.get();
    raw->tag_ = bp.tag;
    raw->layer_ = bp.layer;
    raw->activeSelf_ = bp.active;
    raw->scene_ = scene;
    Transform* t = raw->transform_;
    t->parent_ = parent;
    t->localPosition_ = bp.position;
    t->localRotation_ = bp.rotation;
    t->localScale_ = bp.scale;
    t->MarkDirty();
    (parent ? parent->children_ : *roots).push_back(std::move(o));
    detail::TouchHierarchy();
    return raw;
  }
  static std::vector<std::unique_ptr<GameObject>>& Roots(Scene& scene) { return scene.roots_; }
  static void SetLoaded(Scene& scene, bool loaded) {
    scene.loaded_ = loaded;
    detail::TouchHierarchy();
  }
  static void Refresh(GameObject* o) { o->RefreshActive(); }
};

namespace {
// Makes the object, then its components in blueprint order, then its children, so `pending` lists
// a parent's fields before those of its children. Nothing wakes and no field is read here.
GameObject* Builder::Create(const ObjectBlueprint& bp, Transform* parent,
                            std::vector<std::unique_ptr<GameObject>>* roots) {
  GameObject* o = ContentAccess::BuildObject(bp, parent, scene, roots);
  if (bp.scopeRoot >= 0) scopeRoots[bp.scopeRoot] = o;
  for (const ComponentBlueprint& c : bp.components) {
    std::unique_ptr<Object> made = c.type->create();
    // The factory returns a plain Object, so the pointer is released and wrapped again as a
    // Component. The cast relies on the blueprint holding component types only, which
    // ParseComponents checks.
    auto* comp = static_cast<Component*>(made.release());
    o->AttachComponent(std::unique_ptr<Component>(comp), c.type->hooks);
    if (!c.enabled) comp->SetEnabled(false);  // the object is not awake yet: only the flag changes
    pending.push_back({comp, &c, o});
  }
  for (const ObjectBlueprint& child : bp.children) Create(child, o->GetTransform(), nullptr);
  return o;
}
}  // namespace

namespace content {

namespace detail {
// A given `parent` decides the scene and `scene` is then ignored; without one the root joins the
// scene's root list. `externals` may be null when the blueprint has no "$id:N" references.
GameObject* BuildPrefab(const Prefab& prefab, Transform* parent, Scene* scene,
                        const std::unordered_map<uint64_t, Object*>* externals, const Vector3* position,
                        const Quaternion* rotation, const char* suffix) {
  Builder b;
  b.scene = parent ? parent->GetGameObject()->GetScene() : scene;
  b.file = prefab.file;
  b.externals = externals;
  GameObject* root = b.Create(prefab.root, parent, parent ? nullptr : &ContentAccess::Roots(*b.scene));
  // Renaming the root does not disturb path lookup, since prefab paths start at the root object
  // and not at its name.
  root->SetName(prefab.root.name + suffix);
  // Placed before the tree wakes, so Awake already sees the final position and rotation.
  if (position) root->GetTransform()->SetPosition(*position);
  if (rotation) root->GetTransform()->SetRotation(*rotation);
  b.ApplyFields();
  ContentAccess::Refresh(root);
  return root;
}
}  // namespace detail

GameObject* Build(const Prefab& prefab, Transform* parent, Scene* scene) {
  return detail::BuildPrefab(prefab, parent, scene ? scene : &World::Current().ActiveScene(), nullptr, nullptr,
                             nullptr, "");
}

void BuildScene(const SceneBlueprint& blueprint, Scene& scene) {
  Builder b;
  b.scene = &scene;
  b.sceneMode = true;
  b.file = blueprint.file;
  // All roots exist before any field is read, so a field in the first root can name an object in
  // the last.
  for (const ObjectBlueprint& r : blueprint.roots)
    b.sceneRoots.push_back(b.Create(r, nullptr, &ContentAccess::Roots(scene)));
  b.ApplyFields();
  ContentAccess::SetLoaded(scene, true);
  // Walks the builder's own list, so objects that waking code adds to the scene's roots do not
  // disturb this loop.
  for (GameObject* r : b.sceneRoots) ContentAccess::Refresh(r);
}

}  // namespace content

GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
  if (!prefab) return nullptr;
  return content::detail::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), nullptr, nullptr, nullptr,
                                      "(Clone)");
}

GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  if (!prefab) return nullptr;
  return content::detail::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), nullptr, &position,
                                      &rotation, "(Clone)");
}

// Describes the live tree and builds that description, so the copy takes the same steps as a
// prefab. With a null `parent` the copy becomes a root of the active scene, even when the original
// sits deep in a tree.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original || original->IsDestroyed()) return nullptr;
  // Must outlive the build: the builder keeps only a pointer to this map.
  std::unordered_map<uint64_t, Object*> externals;
  auto prefab = content::detail::DescribeWithExternals(*original, externals);
  return content::detail::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), &externals, nullptr,
                                      nullptr, "(Clone)");
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  if (!original || original->IsDestroyed()) return nullptr;
  std::unordered_map<uint64_t, Object*> externals;
  auto prefab = content::detail::DescribeWithExternals(*original, externals);
  return content::detail::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), &externals, &position,
                                      &rotation, "(Clone)");
}

Prefab* Resources::LoadPrefab(const std::string& path) { return World::Current().Assets().Load<Prefab>(path); }

}  // namespace engine
