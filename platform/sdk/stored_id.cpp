/*
 * Returns the id kept in a file, or makes one and stores it, so that later runs find the same id;
 * storage failures are logged and still yield an id.
 */
#include "platform/sdk/stored_id.h"

#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace platform::sdk::detail {

std::string LoadOrMakeId(const std::string& relativePath, const std::function<bool(const std::string&)>& valid,
                         const std::function<std::string()>& make, const char* logTag) {
  std::filesystem::path path = std::filesystem::path(fs::PersistentDataPath()) / relativePath;
  if (fs::Exists(path.string())) {
    std::optional<std::string> stored = fs::ReadFile(path.string());
    // An unreadable file and one whose text fails valid() take the same path below; only the
    // suffix differs.
    if (stored && valid(*stored)) return *stored;
    // Kept aside, not overwritten: the old id may still be wanted by hand.
    std::optional<std::string> aside = fs::SetAside(path.string(), stored ? "damaged" : "unreadable");
    if (!aside) {
      log::Error(std::string(logTag) + "the id in " + path.string() + " did not read cleanly and cannot be set aside; "
                 "using a new one for this run only");
      // Returns without writing, because the old file is still in place and a write would replace
      // it.
      return make();
    }
    log::Warning(std::string(logTag) + "the id in " + path.string() + " is damaged; kept as " + *aside +
                 ", making a new one");
  }
  std::string id = make();
  // The folder may not exist yet on first use.
  fs::CreateDirectories(path.parent_path().string());
  if (!fs::WriteFileAtomic(path.string(), id))
    log::Error(std::string(logTag) + "cannot keep the id in " + path.string() + "; it lasts for this run only");
  return id;
}

}  // namespace platform::sdk::detail
