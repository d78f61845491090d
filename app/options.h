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
  std::string record;              // write the run to this replay file
  std::string replay;              // play this replay file back
  bool watch = false;              // reload changed content files while running
  bool help = false;
  bool version = false;

  // The game's own options (app/game_options.h).
  bool autoplay = false;  // the bot plays
  int levels = 0;         // with autoplay: stop after this many won levels (0: no limit)
  std::string level;      // play this level instead of the configured list
  bool offline = false;   // the network counts as unreachable
  std::string server;     // the back-end's base address
  std::string lang;       // start-up language code
  bool noAdId = false;    // share no advertising id
  std::string socialScreen;  // open this social screen once the game view is up
  std::string socialPick;    // answers of the social screens' choices, joined by ","
  bool reportFrames = false;  // print the count and the longest wall time of the frames at exit
  bool cycleLevels = false;   // at the end of the level list, forget the progress and start it over
  int netTimeout = 0;         // cap every back-end request's time-out at this many seconds (0: their own)
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: print it and exit 2
  // An unknown option gets the whole usage; a bad value only its one line,
  // so the line that names the fault is not buried.
  bool showUsage = false;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* Usage();

}  // namespace app
