/*
 * Keeps the sound preferences, the mixer and the local store in step. Start loads the stored
 * record first, then sets the master level and the three channels. Later switch and volume calls
 * update the setting, set the channel's mixer parameter and save the record if its text changed.
 * Temporary volume changes take the same path with settingChange false and reach only the mixer. A
 * copy that is not the Instance stays unregistered and skips loading, pausing and teardown.
 */
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "src/audio/audio.h"
#include "src/core/utils/logger.h"
#include "src/core/utils/offline_data.h"

namespace {

// Held in a function-local static, so a query can be installed before a sound system exists and
// stays in place when one is replaced.
std::function<bool()>& OtherAudioQuery() {
  static std::function<bool()> query;
  return query;
}

}  // namespace

float SoundSystem::Level(float volume) {
  // The NaN test comes first because std::clamp would return NaN unchanged. 0.75 gives -20 dB, 0.8
  // gives -16 dB.
  float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  return v * 80.0f - 80.0f;
}

void SoundSystem::SetOtherAudioPlayingQuery(std::function<bool()> query) { OtherAudioQuery() = std::move(query); }

// ---- lifecycle --------------------------------------------------------------

void SoundSystem::Awake() {
  SingletonSceneComponent::Awake();
  if (Instance() != this) return;
  registered = true;
  isDestroy = false;
}

void SoundSystem::Start() {
  if (!registered) return;
  // Must come before the ApplyChannel calls, which read the switches and volumes it loads.
  LoadSetting();
  CheckMasterVolume();
  ApplyChannel(MUSIC_VOLUME, setting.musicEnabled, setting.musicVolume);
  ApplyChannel(SFX_VOLUME, setting.sfxEnabled, setting.sfxVolume);
  // A stored "off" for ambience must hold after a restart like the others.
  ApplyChannel(AMB_VOLUME, setting.ambEnabled, setting.ambVolume);
}

void SoundSystem::OnApplicationPause(bool paused) {
  if (!registered) return;
  if (paused) {
    // Saved on the way out because a mobile system may end a background app without further
    // notice.
    Save();
    // Nobody hears a game that is in the background; CheckMasterVolume brings the level back.
    SetParameter(MASTER_VOLUME, MIN_MIXER_VALUE);
  } else {
    CheckMasterVolume();
  }
}

void SoundSystem::OnDestroy() {
  // A duplicate removed at creation is not the sound system going away.
  if (registered) isDestroy = true;
  // The comfort options were applied through Comfort, outside this object, so they have to be
  // undone separately.
  if (registered) Comfort::Reset();
}

void SoundSystem::LoadSetting() {
  // Defaults go in first because LoadStored can return early. Comfort::Apply still runs after
  // that, so the default options take effect too.
  setting = AudioSetting();
  comfort = ComfortSetting();
  saved.clear();
  LoadStored();
  Comfort::Apply(comfort);
}

void SoundSystem::LoadStored() {
  if (!OfflineData::ContainsKey(SETTING_KEY)) return;
  std::string text = OfflineData::GetString(SETTING_KEY);
  std::string error;
  // A failed read leaves setting at its defaults and saved empty, so the next Save replaces the
  // unreadable text.
  if (!AudioSetting::FromJson(text, setting, error)) {
    Logger::Warning(std::string(SETTING_KEY) + " could not be read (" + error + "); using the default sound settings", TAG);
    return;
  }
  // The raw text is kept, not a rewritten form. A record lacking a key therefore differs from
  // StoredText, and the next Save completes it.
  saved = text;
  // The sound settings read, so the text is a JSON object.
  const nlohmann::ordered_json stored = nlohmann::ordered_json::parse(text, nullptr, false);
  if (auto it = stored.find("comfort"); it != stored.end() && !ComfortSetting::FromJson(*it, comfort, error))
    Logger::Warning(std::string(SETTING_KEY) + " has comfort options that could not be read (" + error +
                        "); using the default comfort options",
                    TAG);
}

void SoundSystem::SetComfort(const ComfortSetting& value) {
  comfort = value;
  Comfort::Apply(comfort);
  Save();
}

std::string SoundSystem::StoredText() const {
  std::string text = setting.ToJson();
  if (comfort.IsDefault()) return text;
  // The sound settings are parsed back so that "comfort" can be appended to the same object;
  // ordered_json keeps it after the six sound keys.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  j["comfort"] = comfort.ToJson();
  return j.dump();
}

void SoundSystem::Save() {
  std::string text = StoredText();
  // Comparing text is enough because equal settings give equal text: switching music off twice
  // writes once.
  if (text == saved) return;
  OfflineData::SetString(SETTING_KEY, text);
  saved = text;
}

// ---- mixer ------------------------------------------------------------------

void SoundSystem::SetParameter(const char* parameter, float decibels) {
  // Settings still change and are stored without a Mixer. The error is logged once, as every level
  // change passes through here.
  if (!Mixer) {
    if (!mixerWarned) Logger::Error("the Mixer is not set; volume changes are not heard", TAG);
    mixerWarned = true;
    return;
  }
  Mixer->SetFloat(parameter, decibels);
}

void SoundSystem::ApplyChannel(const char* parameter, bool enabled, float volume) {
  // Switching off leaves the stored volume alone, so a channel at 0.5 drops to -80 dB and returns
  // to -40 dB when enabled.
  SetParameter(parameter, enabled ? Level(volume) : MIN_MIXER_VALUE);
}

void SoundSystem::OnMasterVolumeChange(float value) { SetParameter(MASTER_VOLUME, Level(value)); }

void SoundSystem::CheckMasterVolume() {
  const auto& query = OtherAudioQuery();
  // The query is tested before the call because calling an empty std::function throws.
  OnMasterVolumeChange(query && query() ? 0.0f : 1.0f);
}

// ---- switches -----------------------------------------------------------------

void SoundSystem::OnEnableMusic(bool enable) {
  setting.musicEnabled = enable;
  ApplyChannel(MUSIC_VOLUME, enable, setting.musicVolume);
  Save();
}

void SoundSystem::OnEnableSFX(bool enable) {
  setting.sfxEnabled = enable;
  ApplyChannel(SFX_VOLUME, enable, setting.sfxVolume);
  Save();
}

void SoundSystem::OnEnableAmb(bool enable) {
  setting.ambEnabled = enable;
  ApplyChannel(AMB_VOLUME, enable, setting.ambVolume);
  Save();
}

void SoundSystem::OnSoundStatusChanged(SoundType type, bool enable) {
  if (type == SoundType::MUSIC)
    OnEnableMusic(enable);
  else if (type == SoundType::AMBIENCE)
    OnEnableAmb(enable);
  else
    OnEnableSFX(enable);
}

// ---- volumes ------------------------------------------------------------------

void SoundSystem::OnMusicVolumeChange(float value, bool settingChange) {
  // Storing comes before the switch test, so a switched-off channel still remembers its new
  // volume. A stored 1.5 becomes 1; an unstored value arrives raw and is clamped by Level.
  if (settingChange) {
    setting.musicVolume = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    Save();
  }
  if (setting.musicEnabled) SetParameter(MUSIC_VOLUME, Level(value));
}

void SoundSystem::OnSFXVolumeChange(float value, bool settingChange) {
  if (settingChange) {
    setting.sfxVolume = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    Save();
  }
  if (setting.sfxEnabled) SetParameter(SFX_VOLUME, Level(value));
}

void SoundSystem::OnAmbVolumeChange(float value, bool settingChange) {
  if (settingChange) {
    setting.ambVolume = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    Save();
  }
  if (setting.ambEnabled) SetParameter(AMB_VOLUME, Level(value));
}

void SoundSystem::OnVolumeChanged(SoundType type, float volume) {
  if (type == SoundType::MUSIC)
    OnMusicVolumeChange(volume, true);
  else if (type == SoundType::AMBIENCE)
    OnAmbVolumeChange(volume, true);
  else
    OnSFXVolumeChange(volume, true);
}

// The percent is a factor, not 0..100: a stored 0.5 with 0.5 gives 0.25, or -60 dB. With
// forceSettingChange the product becomes the stored volume, so a second call gives 0.125.
void SoundSystem::OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange) {
  if (type == SoundType::MUSIC)
    OnMusicVolumeChange(setting.musicVolume * percent, forceSettingChange);
  else if (type == SoundType::AMBIENCE)
    OnAmbVolumeChange(setting.ambVolume * percent, forceSettingChange);
  else
    OnSFXVolumeChange(setting.sfxVolume * percent, forceSettingChange);
}

void SoundSystem::ReduceLoopTypeVolume() {
  OnAmbVolumeChange(setting.ambVolume * 0.8f, false);
  OnMusicVolumeChange(setting.musicVolume * 0.8f, false);
}

void SoundSystem::ResumeLoopTypeVolume() {
  OnAmbVolumeChange(setting.ambVolume, false);
  OnMusicVolumeChange(setting.musicVolume, false);
}

void SoundSystem::LowerBGMVolume() { OnMusicVolumeChange(0.75f, false); }

void SoundSystem::ResumeBGMVolume() { OnMusicVolumeChange(1.0f, false); }
