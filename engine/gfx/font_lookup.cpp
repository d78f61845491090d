/*
 * Finds a font file by exact, case-sensitive name, walking candidate folders with their subfolders
 * and returning the first regular file that matches. The folder list is built afresh on each call
 * from the environment, and its order is the priority: home, then the XDG entries, then two fixed
 * folders.
 */
#include "engine/gfx/gfx.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace engine::gfx {
namespace {

std::vector<std::filesystem::path> FontFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string_view dirs = (dataDirs != nullptr && *dataDirs != '\0') ? dataDirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty()) folders.emplace_back(std::filesystem::path(dir) / "fonts");
    // With "/a::/b" the passes see "/a", an empty entry that is skipped, and "/b"; without a
    // colon, npos makes substr take the whole rest and the loop ends.
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  folders.emplace_back("/usr/share/fonts");
  folders.emplace_back("/usr/local/share/fonts");
  return folders;
}

}  // namespace

std::string FindSystemFont(std::string_view fileName) {
  if (fileName.empty()) return {};
  namespace fs = std::filesystem;
  for (const fs::path& folder : FontFolders()) {
    // The error_code overloads report failure without throwing, so a broken folder only ends its
    // own walk and the next one is tried.
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (it->path().filename() == fileName && it->is_regular_file(error)) return it->path().string();
    }
  }
  return {};
}

}  // namespace engine::gfx
