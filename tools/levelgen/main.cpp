// doodlewick-levelgen: writes generated level scenes of a puzzle mini-game,
// won by the game's own solver and ordered gentlest first.

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "tools/levelgen/levelgen.h"

namespace {

constexpr const char* USAGE =
    "usage: doodlewick-levelgen GAME --count N --seed S [--out assets/scenes]\n"
    "Writes GAME_Gen01.json ... GAME_Gen<N>.json into the output folder: levels\n"
    "drawn from seed S, each won by the game's solver, gentlest first. The same\n"
    "GAME, N and S always give the same files. The game's prefabs are read from\n"
    "the packaged assets (--assets DIR, $DOODLEWICK_ASSETS or beside the tool);\n"
    "LEVELGEN_VERBOSE=1 shows the games' own log lines.\n"
    "Games: ";

// True only when the whole text is one decimal number that fits. errno is cleared first because
// strtoull sets it on overflow but never resets it; the test on end refuses "12x", and a leading
// minus is refused because strtoull would wrap -1 to the largest value.
bool ParseNumber(const char* text, unsigned long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end && *end == '\0' && *text != '\0' && *text != '-';
}

void Usage(FILE* to) {
  std::fputs(USAGE, to);
  const auto games = levelgen::GeneratorGames();
  for (size_t i = 0; i < games.size(); ++i) std::fprintf(to, "%s%s", i ? ", " : "", games[i].c_str());
  std::fputs("\n", to);
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, out = "assets/scenes";
  unsigned long long count = 0, seed = 0;
  bool haveCount = false, haveSeed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--count" && i + 1 < argc) {
      // A refused value leaves haveCount false and parsing goes on, so the run ends at the usage
      // check after the loop with exit code 2.
      haveCount = ParseNumber(argv[++i], count) && count > 0 && count <= 99;
      if (!haveCount) std::fprintf(stderr, "Levelgen: --count takes 1 to 99, not %s\n", argv[i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      haveSeed = ParseNumber(argv[++i], seed);
      if (!haveSeed) std::fprintf(stderr, "Levelgen: --seed takes a whole number, not %s\n", argv[i]);
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--assets" && i + 1 < argc) {
      platform::fs::SetAssetsPath(argv[++i]);
    } else if (game.empty() && arg.rfind("--", 0) != 0) {
      game = arg;
    } else {
      // A flag that needs a value but comes last fails its i + 1 < argc test and ends up here, as
      // does a second game name.
      std::fprintf(stderr, "Levelgen: unknown argument %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  const levelgen::Generator* generator = levelgen::FindGenerator(game);
  if (!generator || !haveCount || !haveSeed) {
    if (!game.empty() && !generator) std::fprintf(stderr, "Levelgen: no generator for \"%s\"\n", game.c_str());
    Usage(stderr);
    return 2;
  }
  // Checked before the run, because WriteLevels needs an existing folder and a wrong path should
  // not cost a whole generation first.
  if (!std::filesystem::is_directory(out)) {
    std::fprintf(stderr, "Levelgen: %s is not a folder\n", out.c_str());
    return 2;
  }

  // The games log as they load; the tool says only what it decided.
  if (!std::getenv("LEVELGEN_VERBOSE")) platform::log::SetConsoleEnabled(false);
  // Has to follow the argument loop, where --assets may have changed the path, and precede Run,
  // whose scratch worlds load the prefabs.
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  // Nothing a scratch world saves may land in a player's data folder.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("doodlewick-levelgen-" + std::to_string(::getpid()));
  // The process id in the name keeps tools running at the same time out of each other's folder.
  std::filesystem::create_directories(data);
  platform::fs::SetPersistentDataPath(data.string());

  const auto started = std::chrono::steady_clock::now();
  const std::vector<levelgen::Level> levels =
      levelgen::Run(*generator, static_cast<int>(count), seed,
                    [](const std::string& line) { std::fprintf(stderr, "Levelgen: %s\n", line.c_str()); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::error_code ec;
  // Removed before the levels are written, so the early return below leaves no folder behind. With
  // an error code passed, a failed removal does not throw and the levels are still written.
  std::filesystem::remove_all(data, ec);
  if (!levelgen::WriteLevels(levels, out)) return 1;
  for (const levelgen::Level& level : levels)
    std::printf("%s  attempt %d  moves %d  score %.3f\n", level.name.c_str(), level.index, level.rating.moves,
                level.rating.score);
  std::printf("%zu levels of %s in %.2f s\n", levels.size(), game.c_str(), seconds);
  // Run may return fewer levels than asked for when its attempts run out. Those are written and
  // listed all the same, and exit code 1 tells a calling script that the set is short.
  return levels.size() == count ? 0 : 1;
}
