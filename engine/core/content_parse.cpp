// Parsing and checking content files: JSON to blueprints, prefab instances
// with their overrides applied, and every path a field names checked
// against the finished tree.

#include <fstream>
#include <optional>
#include <sstream>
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

// Reads prefab and scene files into blueprints and rejects a file at its first error. Text goes
// through ParseJson to a Parser, which builds the tree, copies in placed prefabs and applies their
// removals and overrides; a BlueprintIndex then checks the field values against the finished tree.
// Parser and index share the idea of path scopes: a number on each component, or on a single
// overridden field, tells which root its paths start from. The index keeps pointers into the tree,
// so it is filled only when the tree no longer changes.
constexpr int MAX_PREFAB_NESTING = 16;

// ---- parsing -----------------------------------------------------------------

struct Parser {
  std::string file;
  // The next unused scope number; after parsing it is also the number of scopes handed out.
  int nextScope = 1;
  int nesting = 0;
  std::string error;  // "<object path>: <field>: <what>"

  // Keeps only the first message, so the log names the original cause, and returns false so that a
  // caller can fail in the same statement.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  bool ReadVector(const Json& j, Vector3& out, const std::string& where, const char* key) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      return Fail(where, std::string("field \"") + key + "\": expected [x, y, z]");
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
  }

  // Moves a copied prefab's scopes into the range reserved for it. With `base` 4, a prefab with
  // scopes 0 to 2 ends up using 4 to 6, so two copies of one prefab never mix up their paths.
  void Remap(ObjectBlueprint& node, int base) {
    if (node.scopeRoot >= 0) node.scopeRoot += base;
    for (ComponentBlueprint& c : node.components) {
      c.scope += base;
      for (auto& [key, scope] : c.fieldScopes) scope += base;
    }
    for (ObjectBlueprint& child : node.children) Remap(child, base);
  }

  // Appends to the components `out` already has, so those added by an instance or an override come
  // after the prefab's own.
  bool ParseComponents(const Json& list, ObjectBlueprint& out, const std::string& where, int scope) {
    if (!list.is_array()) return Fail(where, "field \"components\": expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      std::string at = where + ": component " + std::to_string(i);
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return Fail(at, "expected {\"type\": name, ...fields}");
      std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Get().Find(typeName);
      if (!type || !type->isComponent) return Fail(at, "unknown component type \"" + typeName + "\"");
      // Builder::Create calls this factory without testing it, so a type that has none must be
      // stopped here.
      if (!type->create) return Fail(at, "component type \"" + typeName + "\" cannot be created from content");
      ComponentBlueprint bp;
      bp.type = type;
      bp.scope = scope;
      bp.fields = Json::object();
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (!value.is_boolean()) return Fail(at + " (" + typeName + ")", "field \"enabled\": expected true or false");
          bp.enabled = value.get<bool>();
          continue;
        }
        // BlueprintIndex::Check later uses the field info without a null test, so only fields the
        // type knows may enter the blueprint.
        if (!type->FindField(key)) return Fail(at + " (" + typeName + ")", "unknown field \"" + key + "\"");
        bp.fields[key] = value;
      }
      out.components.push_back(std::move(bp));
    }
    return true;
  }

  // The object at a path inside a placed prefab ("" is its root); its parent
  // through `parent` when asked.
  static ObjectBlueprint* FindNode(ObjectBlueprint& root, const std::string& path, ObjectBlueprint** parent = nullptr) {
    ObjectBlueprint* n = &root;
    for (const std::string& part : Split(path)) {
      ObjectBlueprint* next = nullptr;
      // Split drops empty names, so a first character exists. "#2" picks the third child, and an
      // index past the end finds nothing.
      if (part[0] == '#') {
        size_t i = std::strtoul(part.c_str() + 1, nullptr, 10);
        if (i < n->children.size()) next = &n->children[i];
      } else {
        // When siblings share a name the first one is taken; an index path reaches the others.
        for (ObjectBlueprint& c : n->children)
          if (c.name == part) {
            next = &c;
            break;
          }
      }
      if (!next) return nullptr;
      // Stays untouched for an empty path, which is how ParseRemovals recognises the prefab's
      // root.
      if (parent) *parent = n;
      n = next;
    }
    return n;
  }

  // The object path for messages: "Stage" with "Jar" gives "Stage/Jar", and with an empty path
  // just "Stage".
  static std::string Inside(const std::string& where, const std::string& path) {
    return Split(path).empty() ? where : where + "/" + path;
  }

  // Each path is looked up in the tree the earlier removals have left, so index paths shift: "#0"
  // listed twice removes the first two children.
  bool ParseRemovals(const Json& list, ObjectBlueprint& root, const std::string& where, const std::string& prefabPath) {
    if (!list.is_array()) return Fail(where, "field \"remove\": expected a list of object paths");
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string()) return Fail(where, "field \"remove\": item " + std::to_string(i) + ": expected an object path");
      const std::string path = list[i].get<std::string>();
      ObjectBlueprint* parent = nullptr;
      ObjectBlueprint* node = FindNode(root, path, &parent);
      if (!node) return Fail(Inside(where, path), "field \"remove\": no such object in prefab \"" + prefabPath + "\"");
      if (!parent) return Fail(where, "field \"remove\": the prefab's root cannot be removed");
      // The node lies in its parent's child vector, so the pointer difference is its index.
      // Erasing moves the later siblings, so no node pointer may be kept past this line.
      parent->children.erase(parent->children.begin() + (node - parent->children.data()));
    }
    return true;
  }

  // Applies the entries in list order, each on top of the ones before. After an override renames
  // "Jar" to "Pot", later entries must write "Pot/Trapdoor". `scope` is that of the file placing
  // the instance, not of the prefab.
  bool ParseOverrides(const Json& list, ObjectBlueprint& root, const std::string& where, const std::string& prefabPath,
                      int scope) {
    if (!list.is_array()) return Fail(where, "field \"overrides\": expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      const std::string at = where + ": override " + std::to_string(i);
      if (!entry.is_object() || !entry.contains("object") || !entry["object"].is_string())
        return Fail(at, "expected {\"object\": path inside the prefab, ...}");
      const std::string path = entry["object"].get<std::string>();
      ObjectBlueprint* node = FindNode(root, path);
      const std::string target = Inside(where, path);
      if (!node) return Fail(target, "field \"object\": no such object in prefab \"" + prefabPath + "\"");
      // ParseObject would answer this key by replacing the whole node with another prefab.
      if (entry.contains("prefab")) return Fail(target, "field \"prefab\": an override cannot place a prefab");
      if (entry.contains("fields") != entry.contains("component"))
        return Fail(target, "\"component\" and \"fields\" go together");
      if (entry.contains("component") && !OverrideFields(entry, *node, target, scope)) return false;
      // The rest reads as the object's own keys, on top of what the prefab has.
      Json rest = entry;
      // ParseObject rejects keys it does not know, so the three that belong to the override itself
      // are taken out first.
      rest.erase("object");
      rest.erase("component");
      rest.erase("fields");
      if (!ParseObject(rest, *node, target, scope)) return false;
    }
    return true;
  }

  // Changes fields of the first component with exactly this type name; the fields not listed keep
  // the prefab's values and scope.
  bool OverrideFields(const Json& entry, ObjectBlueprint& node, const std::string& target, int scope) {
    if (!entry["component"].is_string()) return Fail(target, "field \"component\": expected a component type");
    const std::string typeName = entry["component"].get<std::string>();
    ComponentBlueprint* comp = nullptr;
    for (ComponentBlueprint& c : node.components)
      if (c.type->name == typeName) {
        comp = &c;
        break;
      }
    if (!comp) return Fail(target, "field \"component\": the object has no " + typeName);
    const Json& fields = entry["fields"];
    if (!fields.is_object()) return Fail(target + " (" + typeName + ")", "field \"fields\": expected {name: value}");
    for (const auto& [key, value] : fields.items()) {
      if (key == "enabled") {
        if (!value.is_boolean()) return Fail(target + " (" + typeName + ")", "field \"enabled\": expected true or false");
        comp->enabled = value.get<bool>();
        continue;
      }
      if (!comp->type->FindField(key)) return Fail(target + " (" + typeName + ")", "unknown field \"" + key + "\"");
      comp->fields[key] = value;
      // Lets one field resolve elsewhere than its component. For a component in scope 3 overridden
      // from scope 0, "Stage/Balls" is looked up in scope 0 while its other fields stay in scope
      // 3.
      comp->fieldScopes[key] = scope;
    }
    return true;
  }

  // Lays the keys of `j` over whatever `out` holds; a key that is absent changes nothing. That
  // lets one method read a new object, an instance on top of its prefab, and the remaining keys of
  // an override. `path` serves messages only, and `scope` goes to the components and children
  // written here.
  bool ParseObject(const Json& j, ObjectBlueprint& out, const std::string& path, int scope) {
    if (!j.is_object()) return Fail(path.empty() ? "(root)" : path, "expected an object");
    std::string where = path;
    // Only the root of a prefab file arrives without a path; messages then use its own name.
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
      // A copy, so removals and overrides change this instance and not the loaded prefab.
      out = prefab->root;
      // Reserves as many numbers as the prefab uses: with `nextScope` 1 and three scopes in the
      // prefab, the copy gets 1 to 3 and the next instance starts at 4.
      int base = nextScope;
      nextScope += prefab->scopeCount;
      Remap(out, base);
      // Removals come first, so an override cannot name a removed object. The instance's own
      // children are added later still, so neither list can reach them.
      if (j.contains("remove") && !ParseRemovals(j["remove"], out, where, prefabPath)) return false;
      if (j.contains("overrides") && !ParseOverrides(j["overrides"], out, where, prefabPath, scope)) return false;
    } else if (j.contains("overrides") || j.contains("remove")) {
      return Fail(where, std::string("field \"") + (j.contains("overrides") ? "overrides" : "remove") +
                             "\": only a prefab instance has overrides");
    }
    static const char* KNOWN[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                  "components", "children", "prefab", "overrides", "remove"};
    // Rejects misspelled keys, which would otherwise be ignored without a word.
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
      // Only whole numbers from 0 to 31 pass; 32, -1 and 3.0 all end in the message below.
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
      // Files give rotation as three angles, while the blueprint stores a quaternion.
      out.rotation = math::Euler(e);
    }
    if (j.contains("scale")) {
      if (j["scale"].is_number()) out.scale = Vector3(j["scale"].get<float>());
      else if (!ReadVector(j["scale"], out.scale, where, "scale")) return false;
    }
    if (j.contains("components") && !ParseComponents(j["components"], out, where, scope)) return false;
    if (j.contains("children")) {
      const Json& kids = j["children"];
      if (!kids.is_array()) return Fail(where, "field \"children\": expected a list");
      for (size_t i = 0; i < kids.size(); ++i) {
        ObjectBlueprint child;
        // A child without a name appears in messages by its index, such as "Stage/#1".
        std::string childName = kids[i].is_object() && kids[i].contains("name") && kids[i]["name"].is_string()
                                    ? kids[i]["name"].get<std::string>()
                                    : "#" + std::to_string(i);
        if (!ParseObject(kids[i], child, where + "/" + childName, scope)) return false;
        // Added after the children that came with the prefab, so the prefab's own index paths keep
        // their meaning.
        out.children.push_back(std::move(child));
      }
    }
    return true;
  }
};

// ---- checking references against the parsed tree --------------------------------

struct BlueprintIndex {
  std::unordered_map<int, const ObjectBlueprint*> scopeRoots;
  // Null for a prefab, whose scope 0 has an ordinary entry in `scopeRoots`.
  const std::vector<ObjectBlueprint>* sceneRoots = nullptr;  // scope 0 of a scene

  void Collect(const ObjectBlueprint& node) {
    if (node.scopeRoot >= 0) scopeRoots[node.scopeRoot] = &node;
    for (const ObjectBlueprint& c : node.children) Collect(c);
  }

  static const ObjectBlueprint* Child(const ObjectBlueprint* n, const std::string& part) {
    if (part[0] == '#') {
      size_t i = std::strtoul(part.c_str() + 1, nullptr, 10);
      return i < n->children.size() ? &n->children[i] : nullptr;
    }
    for (const ObjectBlueprint& c : n->children)
      if (c.name == part) return &c;
    return nullptr;
  }

  // Picks the start from the path and scope, then steps down. In a scene, "Stage/Balls" in scope 0
  // starts at root "Stage"; in a prefab the same path looks for a child "Stage" below the root.
  bool Resolve(int scope, const ObjectBlueprint* owner, const std::string& path) const {
    std::vector<std::string> parts = Split(path);
    const ObjectBlueprint* n = nullptr;
    size_t first = 0;
    if (IsRelative(path)) {
      n = owner;
    } else if (scope == 0 && sceneRoots) {
      if (parts.empty()) return false;
      for (size_t i = 0; i < sceneRoots->size(); ++i)
        if ((*sceneRoots)[i].name == parts[0] || parts[0] == "#" + std::to_string(i)) {
          n = &(*sceneRoots)[i];
          break;
        }
      first = 1;
    } else {
      auto it = scopeRoots.find(scope);
      n = it == scopeRoots.end() ? nullptr : it->second;
    }
    for (size_t i = first; n && i < parts.size(); ++i) n = Child(n, parts[i]);
    return n != nullptr;
  }

  // Tests every field value of the node and its children without creating objects. Returns the
  // first error with its object path, or an empty text when all is well.
  std::string Check(const ObjectBlueprint& node, const std::string& path, const std::string& file) const {
    // One context per object: its resolver reads the scope of the field at hand.
    ReadContext ctx;
    ctx.file = file;
    ctx.objectPath = path;
    ctx.validating = true;
    int scope = 0;
    // No live object exists yet, so the result is null even for a good path; only `ok` says
    // whether it was found.
    ctx.resolve = [this, &scope, &node](const std::string& p, bool& ok) -> Object* {
      ok = Resolve(scope, &node, p);
      return nullptr;
    };
    for (const ComponentBlueprint& c : node.components) {
      for (const auto& [key, value] : c.fields.items()) {
        scope = FieldScope(c, key);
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

// Moves all components and overridden fields of one scope into another. It leaves `scopeRoot`
// alone, so the caller sets that itself.
void Rescope(ObjectBlueprint& node, int from, int to) {
  for (ComponentBlueprint& c : node.components) {
    if (c.scope == from) c.scope = to;
    for (auto& [key, scope] : c.fieldScopes)
      if (scope == from) scope = to;
  }
  for (ObjectBlueprint& child : node.children) Rescope(child, from, to);
}

std::optional<Json> ParseJson(const std::string& text, const std::string& file) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only syntax: a number too large for a double ("1E777") throws
    // out_of_range from the same parse.
    platform::log::Warning("Content: " + file + ": not valid JSON (" + e.what() + ")");
    return std::nullopt;
  }
}

// An empty file gives an empty text, not nullopt, and ParseJson then rejects it; nullopt means the
// file could not be opened.
std::optional<std::string> ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

namespace content {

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
  // A prefab whose root is itself a prefab instance: the file's own paths
  // start at the same root as the inner prefab's: one scope for both.
  if (prefab->root.scopeRoot > 0) Rescope(prefab->root, prefab->root.scopeRoot, 0);
  // The file's own paths were parsed with scope 0, so this entry must exist before the index is
  // filled.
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

// Parses the roots with one Parser, so prefabs placed under different roots get different scopes.
// A bad root rejects the whole scene.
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
  index.sceneRoots = &scene->roots;
  // Runs after the last push_back, since a growing vector moves its elements and would leave the
  // index with dead pointers.
  for (const ObjectBlueprint& r : scene->roots) index.Collect(r);
  for (const ObjectBlueprint& r : scene->roots)
    if (std::string err = index.Check(r, r.name, file); !err.empty()) {
      platform::log::Warning("Content: " + file + ": " + err);
      return nullptr;
    }
  return scene;
}

// `path` is the resource path and appears only in the message about an unreadable file; parse
// errors name `file`.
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

}  // namespace content
}  // namespace engine
