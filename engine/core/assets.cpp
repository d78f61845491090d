/*
 * Loads shared assets by path and keeps them. LoadAs answers from the loaded or failed paths
 * first, then uses a loader registered for the type, the prefab reader, or LoadRecordAsset, which
 * builds an object from JSON through the type registry. The root folder and loaders are shared by
 * the whole process, while each database owns its assets.
 */
#include "engine/core/assets.h"

#include <fstream>
#include <sstream>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {
namespace {
std::string& RootPath() {
  // Built on first use, so code that runs before main in another source file can already reach it.
  static std::string root = "assets";
  return root;
}
std::unordered_map<std::type_index, AssetDatabase::Loader>& Loaders() {
  static std::unordered_map<std::type_index, AssetDatabase::Loader> loaders;
  return loaders;
}
}  // namespace

void AssetDatabase::SetRoot(std::string root) { RootPath() = std::move(root); }
const std::string& AssetDatabase::Root() { return RootPath(); }

std::string AssetDatabase::ResourceFile(const std::string& path, const char* extension) {
  return Root() + "/resources/" + path + extension;
}

void AssetDatabase::SetLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

std::unique_ptr<Asset> LoadRecordAsset(const TypeInfo* expected, const std::string& path, std::string& error) {
  std::string file = AssetDatabase::ResourceFile(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = "cannot read " + file, nullptr;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad JSON comes back as a discarded value.
  Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) return error = file + ": not valid JSON", nullptr;
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    return error = file + ": expected {\"type\": name, ...fields}", nullptr;
  const TypeInfo* type = TypeRegistry::Get().Find(j["type"].get<std::string>());
  if (!type || !type->isAsset || !type->create)
    return error = file + ": unknown asset type \"" + j["type"].get<std::string>() + "\"", nullptr;
  if (expected && !type->IsA(expected))
    return error = file + ": is a " + type->name + ", not a " + expected->name, nullptr;
  std::unique_ptr<Object> made = type->create();
  std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
  ReadContext ctx;
  ctx.file = file;
  ctx.objectPath = path;
  for (const auto& [key, value] : j.items()) {
    if (key == "type") continue;
    const FieldInfo* f = type->FindField(key);
    // One unknown or unreadable field rejects the whole asset, so a misspelt key is reported
    // rather than skipped.
    if (!f) return error = file + ": " + type->name + ": unknown field \"" + key + "\"", nullptr;
    std::string err = f->read(asset.get(), value, ctx);
    if (!err.empty()) return error = file + ": " + type->name + "." + key + ": " + err, nullptr;
  }
  return asset;
}

Asset* AssetDatabase::LoadAs(std::type_index type, const std::string& path) {
  const std::string& key = path;  // one shared instance per path, whatever type asks
  // The hit may be of another type than asked for; Load's dynamic_cast then gives nullptr.
  if (auto it = assets_.find(key); it != assets_.end()) return it->second.get();
  if (failed_.count(key)) return nullptr;  // said once already

  std::string error;
  std::unique_ptr<Asset> asset;
  if (auto it = Loaders().find(type); it != Loaders().end()) {
    asset = it->second(path, error);
  } else if (type == std::type_index(typeid(Prefab))) {
    std::string file = ResourceFile(path);
    auto prefab = content::LoadPrefabFile(file, path);
    if (!prefab) {
      failed_[key] = true;
      return nullptr;  // the loader named the fault
    }
    asset = std::move(prefab);
  } else {
    asset = LoadRecordAsset(TypeRegistry::Get().Find(type), path, error);
  }
  if (!asset) {
    platform::log::Warning("Assets: cannot load \"" + path + "\": " + error);
    failed_[key] = true;
    return nullptr;
  }
  asset->path_ = path;
  // "UI/Views/Game" is named "Game". With no slash, npos + 1 wraps to 0 and keeps the whole path.
  asset->SetName(path.substr(path.find_last_of('/') + 1));
  Asset* raw = asset.get();
  // Stored before OnLoaded runs, so a load of the same path from inside it gets this asset instead
  // of starting again.
  assets_[key] = std::move(asset);
  raw->OnLoaded();
  return raw;
}

Asset* AssetDatabase::Add(const std::string& path, std::unique_ptr<Asset> asset) {
  asset->path_ = path;
  Asset* raw = asset.get();
  // Destroys any asset already held at this path, unlike Forget. An earlier failure no longer
  // matters, since LoadAs looks here before failed_.
  assets_[path] = std::move(asset);
  return raw;
}

void AssetDatabase::Clear() {
  assets_.clear();
  retired_.clear();
  failed_.clear();
}

void AssetDatabase::Forget(const std::string& path) {
  failed_.erase(path);
  auto it = assets_.find(path);
  if (it == assets_.end()) return;
  retired_.push_back(std::move(it->second));
  assets_.erase(it);
}

}  // namespace engine
