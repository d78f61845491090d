#pragma once
// Shared assets and the packaged content folder.
//
// An Asset is an Object loaded from the packaged content and shared by every
// scene that names it (event channels, settings, prefabs, materials, sounds).
// Each is loaded once per world and lives until the world ends. Paths are
// resource paths without extension: "UI/Views/Game" is
// <assets>/resources/UI/Views/Game.json.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

class Asset : public Object {
 public:
  const std::string& GetPath() const { return path_; }
  // Called once after the asset's fields were read.
  virtual void OnLoaded() {}

 private:
  friend class AssetDatabase;
  std::string path_;
};

// A reference to a shared asset in a field: the content names its path.
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(T* asset) : ref_(asset) {}
  T* Get() const { return ref_.Get(); }
  T* operator->() const { return Get(); }
  operator T*() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  Ref<T> ref_;
};

class AssetDatabase {
 public:
  using Loader = std::function<std::unique_ptr<Asset>(const std::string& path, std::string& error)>;

  // The root of the packaged content (set by the app, found by the platform).
  static void SetRoot(std::string root);
  static const std::string& Root();
  static std::string ResourceFile(const std::string& path, const char* extension = ".json");

  // Registers how assets of a C++ type load when they are not plain JSON records.
  static void SetLoader(std::type_index type, Loader loader);

  // Loads (once) the asset at `path` as type T; nullptr, with one log line, when it fails.
  template <class T>
  T* Load(const std::string& path) {
    return dynamic_cast<T*>(LoadAs(typeid(T), path));
  }
  Asset* LoadAs(std::type_index type, const std::string& path);
  // Adds an asset made in code (tests, generated content) under a path.
  Asset* Add(const std::string& path, std::unique_ptr<Asset> asset);
  void Clear();
  // Drops the asset at `path` (its file changed on disk), so the next Load
  // reads the file again. Objects that hold the old asset keep it: it stays
  // alive, unnamed, until the world ends. A path never loaded is ignored.
  void Forget(const std::string& path);

 private:
  std::unordered_map<std::string, std::unique_ptr<Asset>> assets_;
  std::vector<std::unique_ptr<Asset>> retired_;
  std::unordered_map<std::string, bool> failed_;
};

// Reads a registered asset type from its JSON file: {"type": "IntEvent", ...fields}.
std::unique_ptr<Asset> LoadRecordAsset(const TypeInfo* expected, const std::string& path, std::string& error);

template <class T>
struct FieldCodec<AssetRef<T>> {
  static std::string Read(const Json& j, AssetRef<T>& v, ReadContext& ctx);
  static Json Write(const AssetRef<T>& v, WriteContext&) {
    if (!v.Get()) return nullptr;
    return v.Get()->GetPath();
  }
};

}  // namespace engine
