#pragma once
// The command line of the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool verbose = false;
  std::optional<double> seconds;   // stop after this much simulated time
  std::optional<double> fixedDt;   // each frame advances exactly this much game time
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string assetsDir;
  std::string scene;               // start a scene other than the start-up scene
  bool strict = false;             // exit 3 when any warning or error was logged
  std::string screenshot;          // write the last frame's view as a PNG before exit (needs the window)
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: print it with the usage and exit 2
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* Usage();

}  // namespace app
