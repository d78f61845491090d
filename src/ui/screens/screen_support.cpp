/*
 * Helpers the screens share: sounds and view pushes that do nothing when their system is absent,
 * ASCII case conversion, and an object's screen rectangle.
 */
#include "src/ui/screens/screen_support.h"

#include <filesystem>

#include "engine/ui/ui.h"
#include "platform/log/log.h"

namespace screens {

void PlaySound(SoundIDs id) {
  if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(id);
}

void PlayRandomSound(SoundIDs first, SoundIDs last) {
  if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayRandomSFX(first, last);
}

void PushIfPresent(const std::string& path, UILayer layer) {
  UIManager* manager = UIManager::Instance();
  if (!manager) return;
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a path that cannot be queried
  // counts as a missing template.
  if (!std::filesystem::exists(engine::AssetDatabase::ResourceFile(path), ec)) {
    platform::log::Info("Screens: \"" + path + "\" is not part of the game yet; not shown");
    return;
  }
  manager->PushView(path, layer);
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // Bytes outside a to z pass unchanged, so multi-byte UTF-8 characters stay intact whatever the
  // locale.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

engine::Rect ScreenRectOf(const engine::GameObject* object) {
  if (!object) return {};
  const auto* rect = object->GetComponent<engine::RectTransform>();
  if (!rect) return {};
  return rect->GetScreenRect();
}

}  // namespace screens
