#pragma once
// Content files: scenes and prefabs as JSON trees of objects.
//
//   { "name": "Ball", "tag": "Ball", "layer": 3, "active": true,
//     "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Spinner", "speed": 90, "target": "Arm/Hand" } ],
//     (a component with "enabled": false wakes but gets no OnEnable, Start or Update)
//     "children": [ ... ] }
//
// A prefab file is one such object; a scene file is {"objects": [ ... ]}.
// An object may instead be {"prefab": "Items/Ball", ...} to place a copy of
// a prefab with its own name, transform, active flag, tag, layer and extra
// components or children. Object paths in fields are "/"-separated names:
// in a prefab from its root ("" is the root itself), in a scene starting with
// a root object's name; "./Child" starts at the object holding the field and
// "#2" picks a child by index.
//
// A prefab instance changes what is inside the prefab with two more keys,
// applied in this order, before the instance's own keys:
//
//   { "prefab": "BallDropGame/Stage", "name": "Stage",
//     "remove": ["Bowl/Bowl Band"],
//     "overrides": [
//       { "object": "Jar/Left Wall", "position": [-3.9, -2.9, 0], "scale": [0.6, 9, 2.2] },
//       { "object": "Game", "component": "BallDropGame.Game",
//         "fields": { "CompleteScore": 90, "tfBallPosition": "Stage/Balls" } },
//       { "object": "Jar/Trapdoor", "children": [ { "name": "Slope", ... } ] } ] }
//
// "remove" deletes objects (with their children) by path inside the prefab.
// Each override names an object by path inside the prefab ("" the root);
// "component" and "fields" set fields (and "enabled") of the first component
// of exactly that type on it; any other key is one of the object keys above
// and replaces the prefab's value (name, tag, layer, active, transform) or
// adds to it (components, children). A value written in an override resolves
// its paths where the instance is written, like the instance's own fields:
// in a scene, "Stage/Balls" names the scene's object. A path that names no
// object, a component the object lacks, an unknown field or a "prefab" key
// inside an override rejects the file. Overrides cost one walk of the path
// per entry while the file is parsed, nothing when it is built.
//
// A malformed file is rejected as a whole with one log line naming the file,
// the object path and the field.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/game_object.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

struct ComponentBlueprint {
  const TypeInfo* type = nullptr;
  Json fields;  // every key but "type" and "enabled"
  bool enabled = true;
  int scope = 0;  // the path scope the fields resolve in
  // Fields set by an instance's overrides resolve in the instance's scope.
  std::unordered_map<std::string, int> fieldScopes;
};

struct ObjectBlueprint {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
  std::vector<ComponentBlueprint> components;
  std::vector<ObjectBlueprint> children;
  int scopeRoot = -1;  // >= 0: this node is the root of that path scope
};

// A tree of objects to copy from: a prefab file, or the description of a live
// tree being instantiated.
class Prefab : public Asset {
 public:
  ObjectBlueprint root;
  int scopeCount = 1;
  std::string file;
};

struct SceneBlueprint {
  std::vector<ObjectBlueprint> roots;
  int scopeCount = 1;
  std::string file;
};

namespace content {
// Parses and checks a prefab or scene file; nullptr (one log line) when malformed.
std::unique_ptr<Prefab> LoadPrefabFile(const std::string& file, const std::string& path);
std::shared_ptr<SceneBlueprint> LoadSceneFile(const std::string& file);
// Parses content from text (tests and tools); `file` names it in messages.
std::unique_ptr<Prefab> ParsePrefab(const std::string& text, const std::string& file);
std::shared_ptr<SceneBlueprint> ParseScene(const std::string& text, const std::string& file);

// Creates the objects of a blueprint; Awake and OnEnable have run when it returns.
GameObject* Build(const Prefab& prefab, Transform* parent, Scene* scene);
void BuildScene(const SceneBlueprint& blueprint, Scene& scene);
// Describes a live tree as a blueprint (fields through the registry).
std::unique_ptr<Prefab> Describe(const GameObject& root);
}  // namespace content

// Copies a prefab under `parent` (the active scene's root when null). The
// copy is named after the prefab with "(Clone)" appended.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Copies a live object tree, with references inside the tree pointing at the copies.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
  GameObject* copy = Instantiate(component->GetGameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

// Prefabs and assets by resource path ("UI/Views/Game").
struct Resources {
  static Prefab* LoadPrefab(const std::string& path);
  template <class T>
  static T* Load(const std::string& path);
};

}  // namespace engine
