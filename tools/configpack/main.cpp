// doodlewick-configpack: turns the readable default configuration into the
// packaged "Config/data.bin" the game falls back to when no configuration
// arrives from the back-end.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "level_order.h"
#include "platform/fs/fs.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"

namespace {

constexpr const char* USAGE =
    "usage: doodlewick-configpack --in CONFIG.json [--scenes DIR] [--out data.bin] [--json-out CONFIG.json]\n"
    "Checks the configuration (every key a GameConfig field, a level list\n"
    "present) and writes it in the game's binary object format (--out) or as\n"
    "readable JSON (--json-out). With --scenes, the level list is made from the\n"
    "level scenes of DIR (<MiniGame>_<N>.json), each game's levels in number\n"
    "order and the games interleaved, then the generated <MiniGame>_Gen<NN>.json\n"
    "the same way, replacing any list in CONFIG.json.\n"
    "       doodlewick-configpack --print data.bin\n"
    "Prints the levels of a packed configuration, one a line.\n";

// The levels of a packed configuration on standard output (scripts count and
// name the shipped levels with it).
int Print(const std::string& packed) {
  // An empty result means the file could not be read, which is reported apart from a file that was
  // read but cannot be decoded.
  std::optional<std::string> bytes = platform::fs::ReadFile(packed);
  if (!bytes) {
    std::fprintf(stderr, "Configpack: cannot read %s\n", packed.c_str());
    return 1;
  }
  try {
    auto config = Utils::ConvertByteArrayToSerializeObject<Plimsa::GameConfig>(*bytes);
    // A configuration without a level list prints nothing and still succeeds. The vector made by
    // value_or lives until the loop ends.
    for (const std::string& level : config.levelsData.value_or(std::vector<std::string>{}))
      std::printf("%s\n", level.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Configpack: %s: %s\n", packed.c_str(), e.what());
    return 1;
  }
  return 0;
}

// The game reads unknown keys as nothing and a missing level list as "keep
// waiting": a typo here would ship a game that never leaves its splash, so
// the build refuses both.
std::string Check(const nlohmann::json& j) {
  if (!j.is_object()) return "the configuration must be a JSON object";
  // Has to be kept in step with the fields of GameConfig: a field added there but not here makes
  // the build reject any configuration that uses it.
  const std::set<std::string> known = {"cfgId",       "debugCode",       "pushNotificationMinLevel",
                                       "reviewLevel", "showBuildInfo",   "adsFrequencyDef",
                                       "showCrossPromote", "levelsData", "discordLink",
                                       "attMinLevel", "checkiOS145"};
  for (const auto& [key, value] : j.items())
    if (!known.count(key)) return "unknown key \"" + key + "\"";
  // The order matters: indexing a const JSON object with a missing key is undefined, so contains
  // must come first. The type of the list's elements is left to the conversion in main.
  if (!j.contains("levelsData") || !j["levelsData"].is_array() || j["levelsData"].empty())
    return "\"levelsData\" must list at least one level";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means a wrong command line, and 1 means a file or its content was at fault.
  std::string in, out, jsonOut, scenes;
  // An option that takes a value matches only when another argument follows, so a trailing "--out"
  // ends in the unknown-argument branch.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    // Acts at once: options before it have no effect and those after it are never looked at.
    if (arg == "--print" && i + 1 < argc) return Print(argv[i + 1]);
    if (arg == "--in" && i + 1 < argc) {
      in = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--json-out" && i + 1 < argc) {
      jsonOut = argv[++i];
    } else if (arg == "--scenes" && i + 1 < argc) {
      scenes = argv[++i];
    } else {
      std::fprintf(stderr, "Configpack: unknown argument '%s'\n%s", arg.c_str(), USAGE);
      return 2;
    }
  }
  if (in.empty() || (out.empty() && jsonOut.empty())) {
    std::fprintf(stderr, "Configpack: give --in and at least one of --out and --json-out\n%s", USAGE);
    return 2;
  }

  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "Configpack: cannot read %s\n", in.c_str());
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  // Ordered, so that --json-out keeps the fields where the author put them.
  nlohmann::ordered_json readable = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (!scenes.empty() && readable.is_object()) {
    std::vector<std::string> levels = configpack::ShippedLevelOrder(scenes);
    // ShippedLevelOrder also returns an empty list for a folder it cannot read, so this covers a
    // mistyped path too.
    if (levels.empty()) {
      std::fprintf(stderr, "Configpack: %s holds no level scene\n", scenes.c_str());
      return 1;
    }
    // An existing list is replaced where it stands, while a new one goes to the end of the object.
    readable["levelsData"] = levels;
  }
  // The ordered and the plain JSON are different types, so the value is carried over through its
  // text. Check therefore sees the level list from --scenes, not the one it replaced.
  nlohmann::json j = readable.is_discarded() ? nlohmann::json() : nlohmann::json::parse(readable.dump());
  std::string problem = readable.is_discarded() ? "not valid JSON" : Check(j);
  Plimsa::GameConfig config;
  if (problem.empty()) {
    // Check looks at key names and the level list only; a value of the wrong type in another field
    // shows up here as an exception.
    try {
      config = j.get<Plimsa::GameConfig>();
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "Configpack: %s: %s\n", in.c_str(), problem.c_str());
    return 1;
  }

  // Reached only after Check has demanded a level list, which is why levelsData is dereferenced
  // without a test.
  auto write = [&](const std::string& path, const std::string& bytes) {
    std::filesystem::path target(path);
    // A bare name such as "data.bin" has no parent folder to create.
    if (target.has_parent_path()) platform::fs::CreateDirectories(target.parent_path().string());
    if (!platform::fs::WriteFileAtomic(path, bytes)) {
      std::fprintf(stderr, "Configpack: cannot write %s\n", path.c_str());
      return false;
    }
    std::printf("Configpack: wrote %s (%zu levels)\n", path.c_str(), config.levelsData->size());
    return true;
  };
  // The binary form is made from the converted config, but the JSON from readable, which still has
  // the author's field order. A failure here returns before the JSON is written; a failure there
  // leaves the binary file in place.
  if (!out.empty() && !write(out, Utils::ConvertSerializeObjectToByteArray(config))) return 1;
  if (!jsonOut.empty() && !write(jsonOut, readable.dump(2) + "\n")) return 1;
  return 0;
}
