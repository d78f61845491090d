/*
 * Picks level scenes by stem and extension, without opening files or entering subfolders.
 */
#include "tests/support/level_scenes.h"

#include <filesystem>
#include <regex>

namespace testsupport {

std::set<std::string> LevelScenes(const std::string& scenesFolder) {
  // The whole stem must match: Cup_12 and Cup_Gen01 do, Cup_0, Cup_01 and Cup_Gen1 do not.
  static const std::regex LEVEL(R"([A-Za-z][A-Za-z0-9]*_([1-9][0-9]*|Gen[0-9]{2,}))");
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scenesFolder, ec)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && std::regex_match(name, LEVEL)) names.insert(name);
  }
  return names;
}

}  // namespace testsupport
