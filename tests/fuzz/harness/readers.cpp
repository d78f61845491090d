// One harness per reader; each calls the game's own entry point for those
// bytes and, where the reader promises it, checks that what it accepted
// reads back the same after being written again.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/progression/progression.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/binary_object.h"
#include "src/localization/localization.h"
#include "src/services/backend/backend.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/services/tracking/tracking.h"
#include "tests/fuzz/harness/harness.h"

namespace fuzz {

namespace {

// A broken promise of the reader: abort, so libFuzzer keeps the input and
// the replay test dies naming it.
[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The asset root the file-based readers load from, made once per process
// under the temporary folder and removed at exit.
// Content reads resolve against the current world, as in the game, which
// always has one; it lives as long as the process.
engine::World* world = nullptr;

std::string& AssetRoot() {
  static std::string root;
  return root;
}

// The packaged content the scene and prefab files name their assets in.
std::string PackagedAssets() {
  const char* assets = std::getenv("DOODLEWICK_ASSETS");
  return assets && *assets ? assets : DW_PACKAGED_ASSETS;
}

void RemoveAssetRoot() {
  std::error_code ignored;
  if (!AssetRoot().empty()) std::filesystem::remove_all(AssetRoot(), ignored);
}

// The bytes as the resource "Fuzz/Input" of a fresh asset database; the
// caller loads it through the database as the game would.
const std::string& WriteResource(std::string_view bytes) {
  static const std::string path = "Fuzz/Input";
  engine::AssetDatabase::SetRoot(AssetRoot());
  std::ofstream out(engine::AssetDatabase::ResourceFile(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Broken("cannot write the resource file");
  return path;
}

template <class T>
Verdict RoundTrip(std::string_view bytes) {
  T value;
  try {
    value = binary_object::Decode<T>(bytes);
  } catch (const SerializeError&) {
    return Verdict::Refused;
  }
  if (binary_object::Decode<T>(binary_object::Encode(value)) != value) Broken("a decoded record reads back different");
  return Verdict::Accepted;
}

}  // namespace

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::log::SetConsoleEnabled(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "dw-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) Broken("cannot make a temporary folder");
  AssetRoot() = pattern;
  std::filesystem::create_directories(pattern + "/resources/Fuzz");
  // The stored records (store, push inbox, replay input) live there too.
  platform::fs::SetPersistentDataPath(pattern + "/data");
  std::atexit(RemoveAssetRoot);
  world = new engine::World();
}

// "game.bin": the completed levels.
Verdict SaveFile(std::string_view bytes) {
  std::set<LevelHash> hashes;
  std::string fault = GameApplication::DecodeSaveData(bytes, hashes);
  std::set<LevelHash> again;
  if (!GameApplication::DecodeSaveData(GameApplication::EncodeSaveData(hashes), again).empty() || again != hashes)
    Broken("the levels read from game.bin do not read back the same");
  return fault.empty() ? Verdict::Accepted : Verdict::Refused;
}

// The binary serialiser as the configuration cache "save.bin" and the
// packaged "Config/data.bin" use it.
Verdict Serialiser(std::string_view bytes) { return RoundTrip<Plimsa::GameConfig>(bytes); }

// "tracking.bin": the stored event backlog.
Verdict TrackingFile(std::string_view bytes) { return RoundTrip<std::vector<Plimsa::SDK::TrackingEvent>>(bytes); }

// A language file of the streaming assets ("EN.txt").
Verdict LanguageFile(std::string_view bytes) {
  LocalizationTable table;
  return ParseLanguageFile(bytes, table) == 0 ? Verdict::Accepted : Verdict::Refused;
}

// A downloaded configuration file, then the check whether it can run the game.
Verdict ConfigJson(std::string_view bytes) {
  Plimsa::GameConfig config;
  try {
    config = Plimsa::ParseGameConfig(bytes);
  } catch (const std::exception&) {
    return Verdict::Refused;
  }
  Plimsa::SDK::RemoteConfig::UnusableReason(config);
  nlohmann::json written = config;
  Plimsa::GameConfig again = written.get<Plimsa::GameConfig>();
  if (!(again == config)) Broken("a parsed configuration reads back different");
  return Verdict::Accepted;
}

// The answer of the configuration and version requests.
Verdict ConfigAnswer(std::string_view bytes) {
  std::string error;
  return Plimsa::SDK::ReadResponseData(bytes, error) ? Verdict::Accepted : Verdict::Refused;
}

// The answer of a forced authentication.
Verdict AuthAnswer(std::string_view bytes) {
  return Plimsa::SDK::DeviceInfo::PluidOfAnswer(bytes).empty() ? Verdict::Refused : Verdict::Accepted;
}

Verdict Scene(std::string_view bytes) {
  engine::AssetDatabase::SetRoot(PackagedAssets());
  return engine::content::ParseScene(std::string(bytes), "Fuzz.json") ? Verdict::Accepted : Verdict::Refused;
}

Verdict Prefab(std::string_view bytes) {
  engine::AssetDatabase::SetRoot(PackagedAssets());
  return engine::content::ParsePrefab(std::string(bytes), "Fuzz.json") ? Verdict::Accepted : Verdict::Refused;
}

// An animator controller file, through the asset database's own loader.
Verdict Animation(std::string_view bytes) {
  engine::AssetDatabase db;
  auto* controller = db.Load<engine::AnimatorController>(WriteResource(bytes));
  return controller && controller->IsValid() ? Verdict::Accepted : Verdict::Refused;
}

// A material file, through the asset database as the renderers load it.
Verdict Material(std::string_view bytes) {
  engine::AssetDatabase db;
  return db.Load<engine::Material>(WriteResource(bytes)) ? Verdict::Accepted : Verdict::Refused;
}

// The stored "AUDIO_SETTING" record.
Verdict AudioSetting(std::string_view bytes) {
  ::AudioSetting setting;
  std::string error;
  if (!::AudioSetting::FromJson(bytes, setting, error)) return Verdict::Refused;
  ::AudioSetting again;
  if (!::AudioSetting::FromJson(setting.ToJson(), again, error) || !(again == setting))
    Broken("an audio setting reads back different");
  return Verdict::Accepted;
}

}  // namespace fuzz
