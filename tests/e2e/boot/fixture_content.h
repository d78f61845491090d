#pragma once
// Packaged content for whole-game runs on fixture levels: the real start-up
// scene, screens, sounds and languages of this build (linked, not copied),
// with a build list and a packaged default configuration of its own that
// name the fixture levels, each a scene hosting the shared tap game.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace boote2e {

class FixtureContent {
 public:
  explicit FixtureContent(const std::vector<std::string>& levels) : root_("dw-boot-e2e-content") {
    const char* packaged = std::getenv("DOODLEWICK_ASSETS");
    if (!packaged || !*packaged) {
      ADD_FAILURE() << "DOODLEWICK_ASSETS names no packaged content";
      return;
    }
    namespace fs = std::filesystem;
    const fs::path from(packaged);
    const fs::path to(root_.Path());
    for (const char* shared : {"resources", "settings", "sounds", "config"})
      if (fs::exists(from / shared)) fs::create_directory_symlink(from / shared, to / shared);
    fs::create_directories(to / "streaming" / "Config");
    for (const fs::directory_entry& entry : fs::directory_iterator(from / "streaming"))
      if (entry.path().filename() != "Config") fs::create_symlink(entry.path(), to / "streaming" / entry.path().filename());
    fs::create_directories(to / "scenes");
    fs::create_symlink(from / "scenes" / "Boot.json", to / "scenes" / "Boot.json");

    nlohmann::json build = {{"scenes", nlohmann::json::array({"Boot"})}};
    for (const std::string& level : levels) {
      build["scenes"].push_back(level);
      std::ofstream(to / "scenes" / (level + ".json")) << LEVEL_SCENE;
    }
    std::ofstream(to / "scenes" / "build.json") << build.dump();

    Plimsa::GameConfig config;
    config.cfgId = "fixture";
    config.levelsData = levels;
    std::ofstream(to / "streaming" / "Config" / "data.bin", std::ios::binary)
        << Utils::ConvertSerializeObjectToByteArray(config);
  }

  const std::string& Root() const { return root_.Path(); }

 private:
  static constexpr const char* LEVEL_SCENE = R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [ { "type": "Camera", "backgroundColor": "#FCEBD2" } ] },
    { "name": "Game", "components": [ { "type": "TapGame.Game", "autoAddSceneItems": false },
                                      { "type": "TapGame.ScreenSurface" } ] }
  ] })";

  TempFolder root_;
};

}  // namespace boote2e
