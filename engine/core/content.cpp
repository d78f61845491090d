/*
 * Turns scene and prefab JSON into live game objects in two stages. Parser makes a tree of
 * blueprints, and BlueprintIndex then checks field values and reference paths against that tree
 * before any object exists. Builder creates the objects, sets their fields once all of them are
 * there, and only then are they refreshed so that they can wake. Copying a live object uses the
 * same path: it is described as a blueprint and built again. Scope numbers tie each component to
 * the file or prefab placement its paths start from, and they must agree between parsing, checking
 * and building.
 */
#include "engine/core/content.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {
namespace {

constexpr int MAX_PREFAB_NESTING = 16;

// Drops empty parts and ".", so "./a/b/" gives a and b, and "." gives no parts at all. Callers can
// therefore read the first character of a part without checking its length.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/'))
    if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// Relative paths start at the object that owns the component. Other paths start at the root of the
// component's scope, or at the list of roots for the scene's own scope.
bool IsRelative(const std::string& path) { return path == "." || path.rfind("./", 0) == 0; }

// ---- parsing -----------------------------------------------------------------

struct Parser {
  std::string file;
  // Scope 0 is the file being parsed, so prefabs placed in it are numbered from 1.
  int nextScope = 1;
  int nesting = 0;
  std::string error;  // "<object path>: <field>: <what>"

  // Keeps the first error only, which is the one nearest the cause. It returns false so that
  // callers can fail and leave in one statement.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  // Checks all three entries before writing, so out keeps its default, or its prefab value, on
  // failure.
  bool ReadVector(const Json& j, Vector3& out, const std::string& where, const char* key) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      return Fail(where, std::string("field \"") + key + "\": expected [x, y, z]");
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
  }

  // Shifts every scope number in a copied prefab tree by base, so that two placements of the same
  // prefab never share a scope. Nodes with a negative scopeRoot are not the root of a scope and
  // stay as they are.
  void Remap(ObjectBlueprint& node, int base) {
    if (node.scopeRoot >= 0) node.scopeRoot += base;
    for (ComponentBlueprint& c : node.components) c.scope += base;
    for (ObjectBlueprint& child : node.children) Remap(child, base);
  }

  // Checks the component type and the field names here. The field values are only stored, and are
  // checked by BlueprintIndex::Check once the whole tree is known, since a reference may point to
  // an object further down the file.
  bool ParseComponents(const Json& list, ObjectBlueprint& out, const std::string& where, int scope) {
    if (!list.is_array()) return Fail(where, "field \"components\": expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      std::string at = where + ": component " + std::to_string(i);
      // contains must come before the lookup: reading a missing key of a const Json is undefined.
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return Fail(at, "expected {\"type\": name, ...fields}");
      std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Get().Find(typeName);
      if (!type || !type->isComponent) return Fail(at, "unknown component type \"" + typeName + "\"");
      // A type can be registered without a create function, and then it can't be made from
      // content.
      if (!type->create) return Fail(at, "component type \"" + typeName + "\" cannot be created from content");
      ComponentBlueprint bp;
      bp.type = type;
      // This is the scope of the file that lists the component. A component added to a placed
      // prefab thus resolves its paths in the outer file, not inside the prefab.
      bp.scope = scope;
      bp.fields = Json::object();
      for (const auto& [key, value] : c.items()) {
        // "type" and "enabled" belong to the loader and are never stored as fields, so a component
        // field with either name could not be set from content.
        if (key == "type") continue;
        if (key == "enabled") {
          if (!value.is_boolean()) return Fail(at + " (" + typeName + ")", "field \"enabled\": expected true or false");
          bp.enabled = value.get<bool>();
          continue;
        }
        if (!type->FindField(key)) return Fail(at + " (" + typeName + ")", "unknown field \"" + key + "\"");
        bp.fields[key] = value;
      }
      out.components.push_back(std::move(bp));
    }
    return true;
  }

  // Fills out from one JSON object and its children. A prefab is copied in first and the object's
  // own fields are laid over it, so a field left out keeps the prefab's value. Components and
  // children are added behind those of the prefab and don't replace them.
  bool ParseObject(const Json& j, ObjectBlueprint& out, const std::string& path, int scope) {
    if (!j.is_object()) return Fail(path.empty() ? "(root)" : path, "expected an object");
    std::string where = path;
    // Only error messages use this name. A prefab's root is parsed with an empty path, so its own
    // name is shown if it has one.
    if (where.empty())
      where = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string("(root)");
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) return Fail(where, "field \"prefab\": expected a resource path");
      if (nesting >= MAX_PREFAB_NESTING) return Fail(where, "prefabs nest too deep (a prefab inside itself?)");
      std::string prefabPath = j["prefab"].get<std::string>();
      ++nesting;
      Prefab* prefab = Resources::LoadPrefab(prefabPath);
      --nesting;
      if (!prefab) return Fail(where, "field \"prefab\": cannot load prefab \"" + prefabPath + "\"");
      // A copy, because the overrides below must not change the loaded prefab that other
      // placements use.
      out = prefab->root;
      // Reserves as many scope numbers as the prefab uses. With nextScope 1 and a prefab of 2
      // scopes, base is 1, its scopes 0 and 1 become 1 and 2, and the next placement starts at 3.
      int base = nextScope;
      nextScope += prefab->scopeCount;
      Remap(out, base);
    }
    static const char* KNOWN[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                  "components", "children", "prefab"};
    // Unknown keys are refused, so a misspelled field fails the load instead of being ignored.
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (const char* k : KNOWN) known |= key == k;
      if (!known) return Fail(where, "unknown field \"" + key + "\"");
    }
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(where, "field \"name\": expected a text");
      out.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(where, "field \"tag\": expected a text");
      out.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      // A number must be from 0 to 31. A text must be a known layer name, for which NameToLayer
      // gives 0 or more.
      if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) out.layer = l.get<int>();
      else if (l.is_string() && LayerMask::NameToLayer(l.get<std::string>()) >= 0)
        out.layer = LayerMask::NameToLayer(l.get<std::string>());
      else return Fail(where, "field \"layer\": expected 0-31 or a layer name, got " + l.dump());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return Fail(where, "field \"active\": expected true or false");
      out.active = j["active"].get<bool>();
    }
    if (j.contains("position") && !ReadVector(j["position"], out.position, where, "position")) return false;
    if (j.contains("rotation")) {
      Vector3 e;
      if (!ReadVector(j["rotation"], e, where, "rotation")) return false;
      // The file holds Euler angles, while the blueprint keeps the quaternion.
      out.rotation = math::Euler(e);
    }
    if (j.contains("scale")) {
      // A single number scales evenly: 2 means (2, 2, 2).
      if (j["scale"].is_number()) out.scale = Vector3(j["scale"].get<float>());
      else if (!ReadVector(j["scale"], out.scale, where, "scale")) return false;
    }
    if (j.contains("components") && !ParseComponents(j["components"], out, where, scope)) return false;
    if (j.contains("children")) {
      const Json& kids = j["children"];
      if (!kids.is_array()) return Fail(where, "field \"children\": expected a list");
      for (size_t i = 0; i < kids.size(); ++i) {
        ObjectBlueprint child;
        std::string childName = kids[i].is_object() && kids[i].contains("name") && kids[i]["name"].is_string()
                                    ? kids[i]["name"].get<std::string>()
                                    : "#" + std::to_string(i);
        // The error path grows by one step per level. A child without a name shows as "#" and its
        // index, such as "Door/#1".
        if (!ParseObject(kids[i], child, where + "/" + childName, scope)) return false;
        out.children.push_back(std::move(child));
      }
    }
    return true;
  }
};

// ---- checking references against the parsed tree --------------------------------

struct BlueprintIndex {
  // The pointers lead into the parsed tree, so the tree must be complete and must not move while
  // the index is used.
  std::unordered_map<int, const ObjectBlueprint*> scopeRoots;
  const std::vector<ObjectBlueprint>* sceneRoots = nullptr;  // scope 0 of a scene

  void Collect(const ObjectBlueprint& node) {
    if (node.scopeRoot >= 0) scopeRoots[node.scopeRoot] = &node;
    for (const ObjectBlueprint& c : node.children) Collect(c);
  }

  // One step down the tree, by "#" and a zero-based index or by name. With equal names the first
  // child wins.
  static const ObjectBlueprint* Child(const ObjectBlueprint* n, const std::string& part) {
    if (part[0] == '#') {
      size_t i = std::strtoul(part.c_str() + 1, nullptr, 10);
      return i < n->children.size() ? &n->children[i] : nullptr;
    }
    for (const ObjectBlueprint& c : n->children)
      if (c.name == part) return &c;
    return nullptr;
  }

  // The same search as Builder::Resolve, but on blueprints, so a bad path is found before anything
  // is built. The two must follow the same rules.
  bool Resolve(int scope, const ObjectBlueprint* owner, const std::string& path) const {
    std::vector<std::string> parts = Split(path);
    const ObjectBlueprint* n = nullptr;
    size_t first = 0;
    if (IsRelative(path)) {
      n = owner;
    } else if (scope == 0 && sceneRoots) {
      // A scene has no single root, so an empty path names nothing here. In a prefab it names the
      // prefab's root.
      if (parts.empty()) return false;
      for (size_t i = 0; i < sceneRoots->size(); ++i)
        if ((*sceneRoots)[i].name == parts[0] || parts[0] == "#" + std::to_string(i)) {
          n = &(*sceneRoots)[i];
          break;
        }
      // The first part has already picked the root, so the walk goes on from the second.
      first = 1;
    } else {
      auto it = scopeRoots.find(scope);
      n = it == scopeRoots.end() ? nullptr : it->second;
    }
    for (size_t i = first; n && i < parts.size(); ++i) n = Child(n, parts[i]);
    return n != nullptr;
  }

  // Walks the tree depth first and returns the first error, or an empty string when all fields
  // pass.
  std::string Check(const ObjectBlueprint& node, const std::string& path, const std::string& file) const {
    for (const ComponentBlueprint& c : node.components) {
      ReadContext ctx;
      ctx.file = file;
      ctx.objectPath = path;
      ctx.validating = true;
      // There is no live object to return yet, so the result is null and ok alone says whether the
      // path leads somewhere.
      ctx.resolve = [this, &c, &node](const std::string& p, bool& ok) -> Object* {
        ok = Resolve(c.scope, &node, p);
        return nullptr;
      };
      for (const auto& [key, value] : c.fields.items()) {
        // Not null, because ParseComponents refused every key that FindField does not know.
        const FieldInfo* f = c.type->FindField(key);
        std::string err = f->validate(value, ctx);
        if (!err.empty()) return path + ": " + c.type->name + "." + key + ": " + err;
      }
    }
    for (const ObjectBlueprint& child : node.children) {
      std::string err = Check(child, path + "/" + child.name, file);
      if (!err.empty()) return err;
    }
    return {};
  }
};

// The JSON library reports bad text by throwing. The exception ends here as a warning, and callers
// see an empty optional.
std::optional<Json> ParseJson(const std::string& text, const std::string& file) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    platform::log::Warning("Content: " + file + ": not valid JSON (" + e.what() + ")");
    return std::nullopt;
  }
}

// An empty optional means the file could not be opened. An empty file gives an empty text, which
// then fails as JSON.
std::optional<std::string> ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- building live objects -----------------------------------------------------

struct Builder {
  // Holds the state of one build. Create fills the root tables and the pending list, and
  // ApplyFields reads them afterwards.
  Scene* scene = nullptr;
  bool sceneMode = false;
  std::vector<GameObject*> sceneRoots;
  std::unordered_map<int, GameObject*> scopeRoots;
  // Live objects outside a copied tree, by instance id. Null when building from a file or a loaded
  // prefab.
  const std::unordered_map<uint64_t, Object*>* externals = nullptr;
  std::string file;
  struct PendingFields {
    Component* component;
    // Points into the blueprint, which must therefore stay alive until ApplyFields is done.
    const ComponentBlueprint* bp;
    GameObject* owner;
  };
  std::vector<PendingFields> pending;

  GameObject* Create(const ObjectBlueprint& bp, Transform* parent, std::vector<std::unique_ptr<GameObject>>* roots);

  Object* Resolve(int scope, GameObject* owner, const std::string& path, bool& ok) {
    ok = false;
    // "$id:42" names the outside object with id 42 and skips the path search. It resolves only
    // when copying a live object, as only then is there a table of externals.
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
      if (parts.empty()) return nullptr;
      // Searches only the roots made by this build, so objects already in the scene can't be named
      // by a path.
      for (size_t i = 0; i < sceneRoots.size(); ++i)
        if (sceneRoots[i]->GetName() == parts[0] || parts[0] == "#" + std::to_string(i)) {
          t = sceneRoots[i]->GetTransform();
          break;
        }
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

  // Runs after every object exists, so a reference may point to an object created later. A field
  // that fails is logged and skipped, and the rest are still set.
  void ApplyFields() {
    for (PendingFields& p : pending) {
      ReadContext ctx;
      ctx.file = file;
      ctx.objectPath = p.owner->GetName();
      int scope = p.bp->scope;
      GameObject* owner = p.owner;
      // The scope and owner are captured by value because they differ for each component.
      ctx.resolve = [this, scope, owner](const std::string& path, bool& ok) { return Resolve(scope, owner, path, ok); };
      for (const auto& [key, value] : p.bp->fields.items()) {
        const FieldInfo* f = p.bp->type->FindField(key);
        std::string err = f ? f->read(p.component, value, ctx) : "unknown field";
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
    // Ownership moves into the parent's children or the root list below, so the plain pointer is
    // taken before the move.
    std::unique_ptr<GameObject> o(new GameObject(bp.name));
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
    // The local values were written straight into the transform, so it has to be told that they
    // changed.
    t->MarkDirty();
    (parent ? parent->children_ : *roots).push_back(std::move(o));
    return raw;
  }
  static std::vector<std::unique_ptr<GameObject>>& Roots(Scene& scene) { return scene.roots_; }
  static void SetLoaded(Scene& scene, bool loaded) { scene.loaded_ = loaded; }
  static bool IsLoaded(Scene& scene) { return scene.loaded_; }
  // The last step of a build: it must come after ApplyFields, or objects would wake with unset
  // fields.
  static void Refresh(GameObject* o) { o->RefreshActive(); }
};

namespace {
// Creates the object, then its components, then its children, without setting component fields.
// These go into the pending list in the same order.
GameObject* Builder::Create(const ObjectBlueprint& bp, Transform* parent,
                            std::vector<std::unique_ptr<GameObject>>* roots) {
  GameObject* o = ContentAccess::BuildObject(bp, parent, scene, roots);
  if (bp.scopeRoot >= 0) scopeRoots[bp.scopeRoot] = o;
  for (const ComponentBlueprint& c : bp.components) {
    std::unique_ptr<Object> made = c.type->create();
    // The downcast is sound because ParseComponents lets only component types through, and a
    // copied tree takes its types from live components.
    auto* comp = static_cast<Component*>(made.release());
    o->AttachComponent(std::unique_ptr<Component>(comp), c.type->hooks);
    if (!c.enabled) comp->SetEnabled(false);  // the object is not awake yet: only the flag changes
    pending.push_back({comp, &c, o});
  }
  // Children are owned by their parent, so they get no root list.
  for (const ObjectBlueprint& child : bp.children) Create(child, o->GetTransform(), nullptr);
  return o;
}
}  // namespace

namespace content {

// Returns null after a warning on any error, so a prefab is either wholly usable or not loaded.
std::unique_ptr<Prefab> ParsePrefab(const std::string& text, const std::string& file) {
  auto j = ParseJson(text, file);
  if (!j) return nullptr;
  Parser parser;
  parser.file = file;
  auto prefab = std::make_unique<Prefab>();
  prefab->file = file;
  if (!parser.ParseObject(*j, prefab->root, "", 0)) {
    platform::log::Warning("Content: " + file + ": " + parser.error);
    return nullptr;
  }
  // Makes the root the starting point for paths in the file's own scope. It must be set before
  // Collect, which records the roots of scopes.
  prefab->root.scopeRoot = 0;
  prefab->scopeCount = parser.nextScope;
  BlueprintIndex index;
  index.Collect(prefab->root);
  if (std::string err = index.Check(prefab->root, prefab->root.name, file); !err.empty()) {
    platform::log::Warning("Content: " + file + ": " + err);
    return nullptr;
  }
  return prefab;
}

// One bad object rejects the whole scene. All roots share one parser, so their scope numbers don't
// collide.
std::shared_ptr<SceneBlueprint> ParseScene(const std::string& text, const std::string& file) {
  auto j = ParseJson(text, file);
  if (!j) return nullptr;
  if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
    platform::log::Warning("Content: " + file + ": (scene): expected {\"objects\": [ ... ]}");
    return nullptr;
  }
  Parser parser;
  parser.file = file;
  auto scene = std::make_shared<SceneBlueprint>();
  scene->file = file;
  const Json& objects = (*j)["objects"];
  for (size_t i = 0; i < objects.size(); ++i) {
    ObjectBlueprint root;
    std::string name = objects[i].is_object() && objects[i].contains("name") && objects[i]["name"].is_string()
                           ? objects[i]["name"].get<std::string>()
                           : "#" + std::to_string(i);
    if (!parser.ParseObject(objects[i], root, name, 0)) {
      platform::log::Warning("Content: " + file + ": " + parser.error);
      return nullptr;
    }
    scene->roots.push_back(std::move(root));
  }
  scene->scopeCount = parser.nextScope;
  BlueprintIndex index;
  // Taken only after the last push_back, which could have moved the roots and left the pointers in
  // the index dangling.
  index.sceneRoots = &scene->roots;
  for (const ObjectBlueprint& r : scene->roots) index.Collect(r);
  for (const ObjectBlueprint& r : scene->roots)
    if (std::string err = index.Check(r, r.name, file); !err.empty()) {
      platform::log::Warning("Content: " + file + ": " + err);
      return nullptr;
    }
  return scene;
}

// The text is read from file, while path only serves to name the prefab in the warning.
std::unique_ptr<Prefab> LoadPrefabFile(const std::string& file, const std::string& path) {
  auto text = ReadText(file);
  if (!text) {
    platform::log::Warning("Content: cannot read prefab \"" + path + "\" (" + file + ")");
    return nullptr;
  }
  auto prefab = ParsePrefab(*text, file);
  return prefab;
}

std::shared_ptr<SceneBlueprint> LoadSceneFile(const std::string& file) {
  auto text = ReadText(file);
  if (!text) {
    platform::log::Warning("Content: cannot read scene " + file);
    return nullptr;
  }
  return ParseScene(*text, file);
}

namespace {
// The order matters: create everything, name and place the root, set the fields, and refresh last,
// so that waking code sees the finished object in its final place. The returned pointer does not
// own the object; the parent or the scene does.
GameObject* BuildPrefab(const Prefab& prefab, Transform* parent, Scene* scene,
                        const std::unordered_map<uint64_t, Object*>* externals, const Vector3* position,
                        const Quaternion* rotation, const char* suffix) {
  Builder b;
  // With a parent, the new object joins the parent's scene and the scene argument is not used.
  b.scene = parent ? parent->GetGameObject()->GetScene() : scene;
  b.file = prefab.file;
  b.externals = externals;
  GameObject* root = b.Create(prefab.root, parent, parent ? nullptr : &ContentAccess::Roots(*b.scene));
  root->SetName(prefab.root.name + suffix);
  if (position) root->GetTransform()->SetPosition(*position);
  if (rotation) root->GetTransform()->SetRotation(*rotation);
  b.ApplyFields();
  ContentAccess::Refresh(root);
  return root;
}
}  // namespace

GameObject* Build(const Prefab& prefab, Transform* parent, Scene* scene) {
  return BuildPrefab(prefab, parent, scene ? scene : &World::Current().ActiveScene(), nullptr, nullptr, nullptr, "");
}

// Creates all roots before setting any field, so that references between roots resolve in either
// direction.
void BuildScene(const SceneBlueprint& blueprint, Scene& scene) {
  Builder b;
  b.scene = &scene;
  b.sceneMode = true;
  b.file = blueprint.file;
  for (const ObjectBlueprint& r : blueprint.roots)
    b.sceneRoots.push_back(b.Create(r, nullptr, &ContentAccess::Roots(scene)));
  b.ApplyFields();
  // Set before the roots are refreshed, so code that runs as they wake finds the scene marked as
  // loaded.
  ContentAccess::SetLoaded(scene, true);
  // Goes through the builder's own list, so a root added to the scene meanwhile does not disturb
  // the loop.
  for (GameObject* r : b.sceneRoots) ContentAccess::Refresh(r);
}

namespace {
// The reverse of Create: writes a live object and everything below it into a blueprint.
void DescribeNode(const GameObject& o, ObjectBlueprint& out, WriteContext& wctx) {
  const Transform* t = o.GetTransform();
  out.name = o.GetName();
  out.tag = o.GetTag();
  out.layer = o.GetLayer();
  out.active = o.IsActiveSelf();
  out.position = t->GetLocalPosition();
  out.rotation = t->GetLocalRotation();
  out.scale = t->GetLocalScale();
  for (const auto& c : o.GetComponentList()) {
    // The transform's values were copied above, and Create makes no Transform from the component
    // list. Destroyed components are left out of the copy.
    if (dynamic_cast<const Transform*>(c.get()) || c->IsDestroyed()) continue;
    const TypeInfo* type = c->GetTypeInfo();
    // Without a registered type there are no known fields and no way to create a new one, so the
    // component is dropped from the copy with a warning.
    if (!type || !type->create) {
      platform::log::Warning("Content: cannot copy unregistered component " + c->GetTypeName() + " of \"" +
                             o.GetName() + "\"");
      continue;
    }
    ComponentBlueprint bp;
    bp.type = type;
    bp.enabled = c->IsEnabled();
    bp.fields = Json::object();
    for (const FieldInfo& f : type->fields) bp.fields[f.name] = f.write(c.get(), wctx);
    out.components.push_back(std::move(bp));
  }
  // Children keep their order, because references inside the copy name them by index.
  for (int i = 0; i < t->GetChildCount(); ++i) {
    ObjectBlueprint child;
    DescribeNode(*t->GetChild(i)->GetGameObject(), child, wctx);
    out.children.push_back(std::move(child));
  }
}

// Describes root for copying. References within the tree become paths and so lead to the copied
// objects, while references to anything else keep pointing to the same live object through
// externals.
std::unique_ptr<Prefab> DescribeWithExternals(const GameObject& root, std::unordered_map<uint64_t, Object*>& externals) {
  WriteContext wctx;
  wctx.reference = [&root, &externals](const Object* target) -> Json {
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    // A reference to a component is written as the path of its game object; the reference codec
    // looks for the component there when reading.
    if (auto* c = dynamic_cast<const Component*>(target)) go = c->GetGameObject();
    if (go && go->GetTransform()->IsChildOf(root.GetTransform())) {
      std::string path;
      // Built from the target upwards, with each step put in front. For the first child of the
      // root's second child it goes "#0", then "#1/#0". The root itself adds no step.
      for (const Transform* t = go->GetTransform(); t != root.GetTransform(); t = t->GetParent())
        path = "#" + std::to_string(t->GetSiblingIndex()) + (path.empty() ? "" : "/" + path);
      return path;
    }
    externals[target->GetInstanceID()] = const_cast<Object*>(target);
    // The inner pair starts with a text, so the JSON library makes an object with one key from it,
    // not a list.
    return Json{{"$id", target->GetInstanceID()}};
  };
  auto prefab = std::make_unique<Prefab>();
  prefab->file = "(copy of \"" + root.GetName() + "\")";
  DescribeNode(root, prefab->root, wctx);
  prefab->root.scopeRoot = 0;
  return prefab;
}
}  // namespace

// The map of outside objects ends with this call, so the caller gets their ids in the fields but
// not the objects.
std::unique_ptr<Prefab> Describe(const GameObject& root) {
  std::unordered_map<uint64_t, Object*> externals;
  return DescribeWithExternals(root, externals);
}

}  // namespace content

// Without a parent, the copy goes to the active scene. A null prefab gives null.
GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
  if (!prefab) return nullptr;
  return content::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), nullptr, nullptr, nullptr, "(Clone)");
}

GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  if (!prefab) return nullptr;
  return content::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), nullptr, &position, &rotation,
                              "(Clone)");
}

// The prefab and the externals live only for this call, which is enough because BuildPrefab sets
// all fields before it returns. Without a parent the copy goes to the active scene, whichever
// scene the original is in.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original || original->IsDestroyed()) return nullptr;
  std::unordered_map<uint64_t, Object*> externals;
  auto prefab = content::DescribeWithExternals(*original, externals);
  return content::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), &externals, nullptr, nullptr,
                              "(Clone)");
}

// The position and rotation replace those of the original's root before the copy wakes.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  if (!original || original->IsDestroyed()) return nullptr;
  std::unordered_map<uint64_t, Object*> externals;
  auto prefab = content::DescribeWithExternals(*original, externals);
  return content::BuildPrefab(*prefab, parent, &World::Current().ActiveScene(), &externals, &position, &rotation,
                              "(Clone)");
}

// ParseObject also comes through here for a "prefab" field, so parsing one file can load others.
Prefab* Resources::LoadPrefab(const std::string& path) { return World::Current().Assets().Load<Prefab>(path); }

}  // namespace engine
