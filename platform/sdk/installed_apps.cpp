/*
 * Finds out whether an application is installed by looking for its .desktop file in the
 * "applications" folder of each XDG data folder. The id becomes part of a path, so IsPlainAppId
 * checks it before the disk is touched.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

// Lists the user's own folder before the system ones. The environment is read anew on each call.
std::vector<std::filesystem::path> DataFolders() {
  std::vector<std::filesystem::path> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home == '/') folders.emplace_back(home);
  else if (const char* user = std::getenv("HOME"); user && *user == '/') folders.push_back(std::filesystem::path(user) / ".local/share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Splits at the colons. For "/a:/b", of length 5, start goes 0, 3, 6: the last part ends at the
  // list's end, and 6 stops the loop.
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    // Relative entries are invalid in the XDG rules and would depend on the working folder.
    if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
    start = end + 1;
  }
  return folders;
}

// The id as a log line may show it: printable ASCII only, at most 64 characters.
std::string ForLog(std::string_view id) {
  std::string out;
  for (char c : id.substr(0, 64)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  return id.size() > 64 ? out + "..." : out;
}

}  // namespace

// The allowed characters leave out '/', so an accepted id stays a single file name inside the
// folder it is joined to.
bool InstalledApps::IsPlainAppId(std::string_view id) {
  if (id.empty() || id.size() > 255 || id[0] == '.' || id[0] == '-') return false;
  if (id.find("..") != std::string_view::npos) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
      return false;
  return true;
}

bool InstalledApps::IsInstalled(std::string_view id) {
  if (!IsPlainAppId(id)) {
    platform::log::Warning("Device: not an application id \"" + ForLog(id) + "\"; counted as not installed");
    return false;
  }
  const std::string entry = std::string(id) + ".desktop";
  for (const std::filesystem::path& folder : DataFolders()) {
    // With an error code, a missing or unreadable folder counts as not found instead of throwing,
    // and the search goes on to the next one.
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / "applications" / entry, ec)) return true;
  }
  return false;
}

}  // namespace platform::sdk
