/*
 * Builds paths in the persistent data folder and reads, writes, tests and deletes files.
 * GetSaveFilePath is the gate for names relative to that folder, and RequireSaveFilePath turns its
 * refusal into an exception for callers that report failure by throwing. The functions that take a
 * full path go to the file system without that name check.
 */
#include <stdexcept>

#include "platform/fs/fs.h"
#include "src/core/utils/utils.h"

bool Utils::IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes. A name
  // ending in a slash yields one last empty part, and then start passes the size and the loop
  // ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> Utils::GetSaveFilePath(std::string_view fileName) {
  if (!IsSafeRelativeName(fileName)) {
    Logger::Error("Utils: refusing the file name \"" + std::string(fileName) +
                      "\": it must be a relative name inside the data folder",
                  Logger::TAG);
    return std::nullopt;
  }
  return platform::fs::PersistentDataPath() + "/" + std::string(fileName);
}

std::string Utils::RequireSaveFilePath(std::string_view fileName) {
  std::optional<std::string> path = GetSaveFilePath(fileName);
  if (!path) throw std::runtime_error("\"" + std::string(fileName) + "\" is not a file name inside the data folder");
  return *path;
}

bool Utils::IsSaveFileExist(std::string_view fileName) {
  std::optional<std::string> path = GetSaveFilePath(fileName);
  // A refused name reads as a missing file here, though GetSaveFilePath has logged it.
  return path && platform::fs::Exists(*path);
}

bool Utils::DeleteSaveFile(std::string_view fileName) {
  std::optional<std::string> path = GetSaveFilePath(fileName);
  if (!path || !platform::fs::Exists(*path)) return false;
  if (platform::fs::Remove(*path)) return true;
  Logger::Error("Utils: cannot delete " + *path, Logger::TAG);
  return false;
}

void Utils::WriteSaveFileBytes(std::string_view fileName, std::string_view bytes) {
  std::string path = RequireSaveFilePath(fileName);
  // The folder has to exist before the file is written; for "CrossPromoData/x.png" the part before
  // the last slash is the data folder plus CrossPromoData.
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && !platform::fs::CreateDirectories(path.substr(0, slash)))
    throw std::runtime_error("cannot make the folder of " + path);
  if (!platform::fs::WriteFileAtomic(path, bytes)) throw std::runtime_error("cannot write " + path);
}

std::string Utils::ReadWholeFile(const std::string& path) {
  if (!platform::fs::Exists(path)) throw std::runtime_error(path + ": no such file");
  std::optional<std::string> bytes = platform::fs::ReadFile(path);
  if (!bytes) throw std::runtime_error(path + ": cannot be read");
  return std::move(*bytes);
}

std::string Utils::LoadTextFile(const std::string& dataPath) {
  if (!platform::fs::Exists(dataPath)) return {};
  // A file that exists but cannot be read gives "" as well; LoadDataFile keeps that case apart
  // from an empty file.
  return platform::fs::ReadFile(dataPath).value_or(std::string());
}

std::optional<std::string> Utils::LoadDataFile(const std::string& dataPath) {
  if (!platform::fs::Exists(dataPath)) return std::nullopt;
  return platform::fs::ReadFile(dataPath);
}
