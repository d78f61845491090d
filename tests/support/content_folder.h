#pragma once
// Include tests/support/support.h, not this file.

#include <string>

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
  // Writes <relative> under the root ("scenes/Level_1.json").
  void Write(const std::string& relative, const std::string& text) const { folder_.Write(relative, text); }
  // Writes resources/<path>.json.
  void Resource(const std::string& path, const std::string& text) const {
    folder_.Write("resources/" + path + ".json", text);
  }

 private:
  TempFolder folder_;
  std::string previousRoot_;
};

}  // namespace testsupport
