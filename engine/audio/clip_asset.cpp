#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "platform/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Content names sounds relative to the packaged folder; a path that climbs
// out of it or starts at the file-system root is refused.
bool IsInsideAssets(const std::string& path) {
  fs::path p(path);
  if (p.empty() || p.is_absolute()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

// The file for a sound path: as given when it has an extension, else the
// first of .wav and .ogg that exists.
std::string FindSoundFile(const std::string& path) {
  fs::path base = fs::path(AssetDatabase::Root()) / path;
  if (base.has_extension()) return fs::exists(base) ? base.string() : std::string();
  for (const char* extension : {".wav", ".ogg"}) {
    fs::path candidate = base;
    candidate += extension;
    if (fs::exists(candidate)) return candidate.string();
  }
  return {};
}

std::unique_ptr<Asset> LoadAudioClip(const std::string& path, std::string& /*error*/) {
  auto asset = std::make_unique<AudioClip>();
  if (!IsInsideAssets(path)) {
    platform::log::Error("Audio: sound path \"" + path + "\" is outside the packaged assets; playing nothing for it");
    return asset;
  }
  std::string file = FindSoundFile(path);
  if (file.empty()) {
    platform::log::Error("Audio: no sound file for \"" + path + "\" in " + AssetDatabase::Root() +
                         "; playing nothing for it");
    return asset;
  }
  // The device logs its own line when the file does not decode.
  asset->clip = World::Current().GetSystem<AudioSystem>().Device().LoadClip(file);
  return asset;
}

const bool LOADER_SET = (AssetDatabase::SetLoader(typeid(AudioClip), LoadAudioClip), true);

}  // namespace
}  // namespace engine

DW_REGISTER_ASSET(engine::AudioClip, "AudioClip") {}
