/*
 * Works out where the player's data and the packaged assets live, using an explicit setting, the
 * environment, the home folder or the location of the executable. One shared Paths object holds
 * both settings and the remembered assets folder behind a mutex. The data path is worked out again
 * on each call, while the assets path is kept until SetAssetsPath drops it. The mutex is held only
 * to copy values in or out; folder checks and logging happen after it is released.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace platform::fs {
namespace {

constexpr const char* APP_FOLDER = "doodlewick";

// Touch the strings only with mutex held. assetsResolved belongs to the current assetsOverride, so
// whoever changes one must reset the other.
struct Paths {
  std::mutex mutex;
  std::string persistentOverride;
  std::string assetsOverride;
  std::optional<std::string> assetsResolved;
};

// Built on first use, so a call from another file's static initialiser also finds it ready.
Paths& GetPaths() {
  static Paths paths;
  return paths;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home && *home) return home;
  // Services started without a login environment still have a passwd entry.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

std::string DefaultPersistentPath() {
  // Relative values of XDG_DATA_HOME are invalid by its own rules and ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // "/data" gives "/data/doodlewick"; "data" or an empty value falls through to the home folder.
  if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / APP_FOLDER).string();
  std::string home = HomeFolder();
  if (home.empty()) {
    log::Error("Files: no home folder known; keeping data in ./doodlewick-data");
    return "doodlewick-data";
  }
  return (std::filesystem::path(home) / ".local" / "share" / APP_FOLDER).string();
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  // This link names the running binary, so the result does not depend on the working folder or on
  // how the game was started.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

// The order is the priority: ResolveAssets takes the first entry that is a folder.
std::vector<std::string> AssetCandidates(const std::string& assetsOverride) {
  std::vector<std::string> candidates;
  if (!assetsOverride.empty()) candidates.push_back(assetsOverride);
  if (const char* env = std::getenv("DOODLEWICK_ASSETS"); env && *env) candidates.emplace_back(env);
  std::filesystem::path exeFolder = ExecutableFolder();
  if (!exeFolder.empty()) {
    candidates.push_back((exeFolder / "assets").string());
    // Folds ".." by text alone: /opt/game/bin gives /opt/game/share/doodlewick.
    candidates.push_back((exeFolder / ".." / "share" / APP_FOLDER).lexically_normal().string());
  }
  return candidates;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string ResolveAssets(const std::string& assetsOverride) {
  std::vector<std::string> candidates = AssetCandidates(assetsOverride);
  for (const std::string& candidate : candidates) {
    if (!IsFolder(candidate)) continue;
    // The override is always the first candidate, so picking a different one means the override
    // was no folder.
    if (!assetsOverride.empty() && candidate != assetsOverride)
      log::Warning("Files: assets folder " + assetsOverride + " does not exist; using " + candidate);
    return candidate;
  }
  std::string tried;
  for (const std::string& candidate : candidates) tried += (tried.empty() ? "" : ", ") + candidate;
  log::Error("Files: no assets folder found (tried " + (tried.empty() ? std::string("nothing") : tried) + ")");
  // The list is empty only with no override, no environment value and an unreadable executable
  // link.
  return candidates.empty() ? std::string("assets") : candidates.front();
}

}  // namespace

std::string PersistentDataPath() {
  std::string path;
  {
    Paths& paths = GetPaths();
    std::lock_guard lock(paths.mutex);
    path = paths.persistentOverride;
  }
  if (path.empty()) path = DefaultPersistentPath();
  if (!IsFolder(path) && CreateDirectories(path)) {
    // Only the folder made here is narrowed; a folder chosen with --data-dir
    // that already exists keeps the permissions its owner gave it.
    ::chmod(path.c_str(), 0700);
  }
  return path;
}

void SetPersistentDataPath(std::string dir) {
  Paths& paths = GetPaths();
  std::lock_guard lock(paths.mutex);
  paths.persistentOverride = std::move(dir);
}

std::string AssetsPath() {
  Paths& paths = GetPaths();
  std::string assetsOverride;
  {
    std::lock_guard lock(paths.mutex);
    if (paths.assetsResolved) return *paths.assetsResolved;
    assetsOverride = paths.assetsOverride;
  }
  // Resolved outside the lock: it logs, and a log sink may ask for paths.
  std::string resolved = ResolveAssets(assetsOverride);
  std::lock_guard lock(paths.mutex);
  // The setting may have changed while the lock was released. A result for the old setting still
  // goes to this caller, but is not remembered.
  if (paths.assetsOverride == assetsOverride) paths.assetsResolved = resolved;
  return resolved;
}

void SetAssetsPath(std::string dir) {
  Paths& paths = GetPaths();
  std::lock_guard lock(paths.mutex);
  paths.assetsOverride = std::move(dir);
  paths.assetsResolved.reset();
}

std::string StreamingAssetsPath() { return (std::filesystem::path(AssetsPath()) / "streaming").string(); }

}  // namespace platform::fs
