#pragma once
// Include tests/support/support.h, not this file.

#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace testsupport {

// A folder of content files that is the engine's asset root while it lives;
// the earlier root comes back afterwards.
class ContentFolder {
 public:
  ContentFolder();
  ~ContentFolder();
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  const std::string& Root() const { return folder_.Path(); }
  // Writes <relative> under the root ("scenes/Level_1.json"); its full path.
  std::string Write(const std::string& relative, std::string_view bytes) const { return folder_.Write(relative, bytes); }
  // Writes resources/<path>.json.
  std::string Resource(const std::string& path, std::string_view text) const {
    return folder_.Write("resources/" + path + ".json", text);
  }

 private:
  TempFolder folder_;
  std::string previousRoot_;
};

}  // namespace testsupport
