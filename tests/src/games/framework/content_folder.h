#pragma once
// A folder of content files that lives for one test and is the asset root meanwhile.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/core.h"

namespace frameworktest {

class ContentFolder {
 public:
  ContentFolder() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("dw-framework-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root_);
    previous_ = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(root_.string());
  }
  ~ContentFolder() {
    engine::AssetDatabase::SetRoot(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  // Writes <relative> under the root ("scenes/Level_1.json").
  void Write(const std::string& relative, const std::string& text) {
    auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  std::filesystem::path root_;
  std::string previous_;
};

}  // namespace frameworktest
