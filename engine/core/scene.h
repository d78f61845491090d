#pragma once
// Scenes: the build list, loaded scenes in load order, additive asynchronous
// loading with held-back activation, unloading, and the scene of objects that
// survive scene changes.
//
// The build list is assets/scenes/build.json ({"scenes": ["Boot", ...]})
// followed by every other scene file of assets/scenes in natural name order;
// index 0 is the start-up scene. A held-back load stops at progress 0.9;
// once allowed, its objects are created (Awake, OnEnable) at the start of a
// later frame and the operation reports done.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
struct SceneBlueprint;

class Scene {
 public:
  const std::string& GetName() const { return name_; }
  const std::string& GetPath() const { return path_; }
  int GetBuildIndex() const { return buildIndex_; }
  bool IsLoaded() const { return loaded_; }
  int GetRootCount() const { return static_cast<int>(roots_.size()); }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class World;
  friend struct ContentAccess;
  friend class Transform;
  friend class GameObject;
  friend struct SceneManager;

  std::string name_;
  std::string path_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  bool persistent_ = false;  // the scene of objects that survive scene changes
  std::vector<std::unique_ptr<GameObject>> roots_;
};

class AsyncOperation {
 public:
  bool IsDone() const { return done_; }
  float Progress() const { return progress_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
  // Called once when the operation is done.
  void OnCompleted(std::function<void(AsyncOperation&)> callback) { completed_ = std::move(callback); }
  bool Failed() const { return failed_; }

 private:
  friend class World;
  friend struct SceneManager;
  enum class Kind { Load, Unload } kind_ = Kind::Load;
  enum class Stage { Queued, Ready, Done } stage_ = Stage::Queued;
  std::string sceneName_;
  Scene* target_ = nullptr;  // unload
  bool additive_ = true;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
  float progress_ = 0;
  uint64_t requestFrame_ = 0;
  uint64_t allowFrame_ = 0;
  std::shared_ptr<SceneBlueprint> blueprint_;
  std::function<void(AsyncOperation&)> completed_;
};

enum class LoadSceneMode { Single, Additive };

// The build list and the parsed scene files of one World (World::Catalog), so
// a new World reads both anew and sees scenes added or rewritten on disk.
// The build list is read on first use and again when the asset root changes
// (a folder listing and build.json). Parsed files are kept so that reloading
// a level after a loss does not read it again: at most PARSED_SCENE_CAP of
// them, the least recently used dropped first; a hit costs a short list walk.
class SceneCatalog {
 public:
  static constexpr std::size_t PARSED_SCENE_CAP = 8;

  const std::vector<std::string>& BuildList();
  // -1 for a scene outside the build list.
  int BuildIndexOf(const std::string& name);
  // The parsed file of scene name under the current asset root; nullptr,
  // with the content loader's log line, when it cannot be read.
  std::shared_ptr<SceneBlueprint> Blueprint(const std::string& name);
  std::size_t ParsedCount() const { return parsed_.size(); }
  // Drops the parsed file of scene `name` (its file changed on disk), so the
  // next load reads it again. Scenes built from it are left as they are.
  void Forget(const std::string& name);

 private:
  std::string root_;
  std::vector<std::string> names_;
  // File path and parsed file, most recently used first.
  std::list<std::pair<std::string, std::shared_ptr<SceneBlueprint>>> parsed_;
};

struct SceneManager {
  static int SceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);
  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);

  // Both read the running world's build list; without a world, the list is
  // read afresh for the call (a folder listing).
  static int SceneCountInBuildSettings();
  // "scenes/<name>.json" for a build index, or "" out of range.
  static std::string GetScenePathByBuildIndex(int index);

  // Loads at once (start-up); nullptr, with one log line, when the scene cannot be read.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Additive);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  static void MoveGameObjectToScene(GameObject* object, Scene* scene);
};

}  // namespace engine
