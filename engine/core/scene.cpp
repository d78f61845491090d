/*
 * Keeps the order of the game's scenes and brings them into and out of the running world, either
 * at once or through queued operations. Both routes take a parsed blueprint from the catalog,
 * remove the loaded scenes unless the load is additive, create an empty scene and let the content
 * builder fill it. Queued operations wait in the world's list until ProcessSceneOperations runs
 * them, and the caller shares the operation object to watch it or hold it back. The blueprint is
 * fetched before anything is removed, so a scene that cannot be read leaves the loaded ones in
 * place.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {
namespace {

// "Level_10" after "Level_9": digit runs compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // With leading zeros gone, the longer run is the larger number and runs of equal length
      // compare as text, so no run is too long for an integer. "010" becomes "10" and beats "9" by
      // length. For a run of zeros npos is capped to the size, which leaves an empty string.
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name is used up here and the one with nothing left sorts first: "Level" before "Level_2".
  // Names that differ only in leading zeros count as equal.
  return a.size() - i < b.size() - j;
}

std::string SceneFile(const std::string& name) { return AssetDatabase::Root() + "/scenes/" + name + ".json"; }

SceneCatalog& Catalog() { return World::Current().Catalog(); }

// The build list can be read without a running world (tools, tests that list
// the shipped levels): then it is read afresh for the call.
template <class F>
auto WithBuildList(F&& use) {
  // The plain auto return type copies the result of use, so a value outlives fresh; a pointer or
  // iterator into the names would not.
  if (World* world = World::TryCurrent()) return use(world->Catalog().BuildList());
  SceneCatalog fresh;
  return use(fresh.BuildList());
}

}  // namespace

// Names from build.json keep their order and any duplicates, and are not checked against the
// folder. The result refers to the cached list, which is refilled in place when the asset root
// changes.
const std::vector<std::string>& SceneCatalog::BuildList() {
  const std::string& root = AssetDatabase::Root();
  // An empty list does not count as cached, so the folder is read again on each call until a scene
  // turns up.
  if (root_ == root && !names_.empty()) return names_;
  root_ = root;
  names_.clear();
  std::string folder = root + "/scenes";
  std::ifstream in(folder + "/build.json");
  if (in) {
    // With exceptions turned off, a syntax error yields a discarded value and ends in the same
    // warning as a wrong shape. A missing file gives no warning; the folder listing alone then
    // makes the list.
    Json j = Json::parse(in, nullptr, false);
    if (!j.is_discarded() && j.contains("scenes") && j["scenes"].is_array()) {
      for (const Json& n : j["scenes"])
        if (n.is_string()) names_.push_back(n.get<std::string>());
    } else {
      platform::log::Warning("Content: " + folder + "/build.json: expected {\"scenes\": [names]}");
    }
  }
  std::vector<std::string> rest;
  std::error_code ec;
  // Given an error code, the iterator does not throw for a missing folder and the loop body simply
  // does not run.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::string name = entry.path().stem().string();
    if (name == "build") continue;
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) rest.push_back(name);
  }
  // Directory order is unspecified, so this sort is what keeps the build indices stable between
  // runs.
  std::sort(rest.begin(), rest.end(), NaturalLess);
  names_.insert(names_.end(), rest.begin(), rest.end());
  return names_;
}

int SceneCatalog::BuildIndexOf(const std::string& name) {
  const auto& names = BuildList();
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A failed load is not stored, so the next request tries the file again. The key contains the
// asset root, so an entry from an earlier root cannot answer for a scene of the same name.
std::shared_ptr<SceneBlueprint> SceneCatalog::Blueprint(const std::string& name) {
  std::string file = SceneFile(name);
  for (auto it = parsed_.begin(); it != parsed_.end(); ++it)
    if (it->first == file) {
      // splice relinks the node without copying it, which marks this file as the most recently
      // used.
      parsed_.splice(parsed_.begin(), parsed_, it);
      return parsed_.front().second;
    }
  auto bp = content::LoadSceneFile(file);
  if (!bp) return bp;
  parsed_.emplace_front(file, bp);
  // With a cap of 8, a ninth file pushes out the one unused for longest. Ownership is shared, so a
  // blueprint that a caller still holds survives.
  if (parsed_.size() > PARSED_SCENE_CAP) parsed_.pop_back();
  return bp;
}


// Roots marked as destroyed are left out, so the result can be shorter than GetRootCount.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_)
    if (!r->IsDestroyed()) out.push_back(r.get());
  return out;
}

int SceneManager::SceneCount() { return static_cast<int>(World::Current().Scenes().size()); }

Scene* SceneManager::GetSceneAt(int index) {
  const auto& scenes = World::Current().Scenes();
  if (index < 0 || index >= static_cast<int>(scenes.size())) return nullptr;
  return scenes[index].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (const auto& s : World::Current().Scenes())
    if (s->GetName() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetActiveScene() { return &World::Current().ActiveScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  World& w = World::Current();
  // Only addresses are compared, so a pointer to a scene that is already unloaded is turned down
  // without being read.
  for (const auto& s : w.Scenes())
    if (s.get() == scene) {
      w.SetActiveSceneInternal(scene);
      return true;
    }
  return false;
}

int SceneManager::SceneCountInBuildSettings() {
  return WithBuildList([](const std::vector<std::string>& names) { return static_cast<int>(names.size()); });
}

std::string SceneManager::GetScenePathByBuildIndex(int index) {
  return WithBuildList([index](const std::vector<std::string>& names) -> std::string {
    if (index < 0 || index >= static_cast<int>(names.size())) return {};
    return "scenes/" + names[index] + ".json";
  });
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  World& w = World::Current();
  auto bp = Catalog().Blueprint(name);
  if (!bp) {
    platform::log::Warning("Scenes: cannot load scene \"" + name + "\"");
    return nullptr;
  }
  if (mode == LoadSceneMode::Single)
    while (!w.Scenes().empty()) w.RemoveScene(w.Scenes().back().get());
  Scene* scene = w.CreateScene(name, "scenes/" + name + ".json", Catalog().BuildIndexOf(name));
  content::BuildScene(*bp, *scene);
  return scene;
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  const auto& names = Catalog().BuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(names.size())) {
    platform::log::Warning("Scenes: no scene at build index " + std::to_string(buildIndex));
    return nullptr;
  }
  return LoadScene(names[buildIndex], mode);
}

// Only records the request. The file is read in ProcessSceneOperations, so a missing scene shows
// as Failed on the operation, not as a null return here.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Load;
  op->sceneName_ = name;
  op->additive_ = mode == LoadSceneMode::Additive;
  return World::Current().QueueSceneOperation(op);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  op->kind_ = AsyncOperation::Kind::Unload;
  op->target_ = scene;
  // A null scene is queued as well; it matches no loaded scene and so fails when it runs.
  op->sceneName_ = scene ? scene->GetName() : "";
  return World::Current().QueueSceneOperation(op);
}

// Moves root objects only: a child is owned by its parent's list, not by the scene. Refused calls
// change nothing.
void SceneManager::MoveGameObjectToScene(GameObject* object, Scene* scene) {
  if (!object || !scene || object->GetTransform()->GetParent() || object->GetScene() == scene) return;
  Scene* from = object->GetScene();
  auto& list = from->roots_;
  auto it = std::find_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
  if (it == list.end()) return;
  // Ownership leaves the slot before erase, which would otherwise destroy the object.
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  scene->roots_.push_back(std::move(owned));
  object->SetSceneRecursive(scene);
  detail::TouchHierarchy();
}

// ---- operations, run at the start of each frame --------------------------------

std::shared_ptr<AsyncOperation> World::QueueSceneOperation(std::shared_ptr<AsyncOperation> op) {
  op->requestFrame_ = clock_.frameCount;
  operations_.push_back(op);
  return op;
}

void World::SetActiveSceneInternal(Scene* scene) { active_ = scene; }

void World::ProcessSceneOperations() {
  // The state is settled before the callback runs, so the callback already sees IsDone and the
  // final progress.
  auto finish = [](AsyncOperation& op) {
    op.stage_ = AsyncOperation::Stage::Done;
    op.progress_ = 1.0f;
    op.done_ = true;
    if (op.completed_) op.completed_(op);
  };
  bool loadBlocked = false;  // loads run one after another; a held-back load holds later loads
  // The index and the size read on each turn let a completion callback queue more operations: they
  // land at the end and are reached in this same pass.
  for (size_t i = 0; i < operations_.size(); ++i) {
    auto op = operations_[i];
    if (op->done_) continue;
    if (op->kind_ == AsyncOperation::Kind::Unload) {
      bool known = false;
      // An earlier operation may have removed the target already, so it is looked up by address
      // and the operation fails if it is absent.
      for (const auto& s : scenes_) known |= s.get() == op->target_;
      if (known) RemoveScene(op->target_);
      else op->failed_ = true;
      finish(*op);
      continue;
    }
    if (loadBlocked) continue;
    if (op->stage_ == AsyncOperation::Stage::Queued) {
      op->blueprint_ = catalog_.Blueprint(op->sceneName_);
      if (!op->blueprint_) {
        platform::log::Warning("Scenes: cannot load scene \"" + op->sceneName_ + "\"");
        op->failed_ = true;
        finish(*op);
        continue;
      }
      // There is no return here: an allowed load goes on to the Ready branch and is read and built
      // in one pass.
      op->stage_ = AsyncOperation::Stage::Ready;
      op->progress_ = 0.9f;
      op->allowFrame_ = 0;
    }
    if (op->stage_ == AsyncOperation::Stage::Ready) {
      if (!op->allowActivation_) {
        loadBlocked = true;
        continue;
      }
      if (op->allowFrame_ == 0) op->allowFrame_ = clock_.frameCount;
      if (!op->additive_)
        while (!scenes_.empty()) RemoveScene(scenes_.back().get());
      Scene* scene = CreateScene(op->sceneName_, "scenes/" + op->sceneName_ + ".json", catalog_.BuildIndexOf(op->sceneName_));
      content::BuildScene(*op->blueprint_, *scene);
      // The caller may keep the operation for long, so it gives up its share of the parsed file.
      op->blueprint_.reset();
      finish(*op);
    }
  }
  // Removal waits for the end of the loop so that no index shifts under it.
  std::erase_if(operations_, [](const auto& op) { return op->done_; });
}

}  // namespace engine
