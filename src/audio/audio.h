#pragma once
// The game's sound: every sound is played by its numeric id through the one
// SoundSystem of the start-up scene. Music has one dedicated player; effects
// and ambience borrow players from two pools that grow on demand. Three volume
// channels (music, effects, ambience) and a master level live on the audio
// mixer as decibel parameters; the player's switches and volumes are kept in
// the local store under "AUDIO_SETTING".
//
//   SoundSystem::Instance()->PlaySFX(SoundIDs::SFX_WIN);
//   SoundSystem::Instance()->OnEnableMusic(false);
//
// SoundTrigger lets content (a button, an animation event) play a sound and a
// haptic pulse without code. Main thread only.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "src/core/comfort/comfort.h"
#include "src/core/singleton/singleton.h"
#include "src/core/utils/haptic_feedback.h"

// Sound id = index into SoundSystem::clips. Families are consecutive and are
// passed to PlayRandomSFX as (first, last).
enum class SoundIDs : int {
  EMPTY = -1,  // no sound
  SFX_SONIC_BRAND = 0,
  BGM_MUSIC = 1,
  SFX_COMPLETED_CHEER = 2,
  SFX_COMPLETED_THUMP = 3,
  SFX_WIN = 4,
  SFX_LOSE = 5,
  SFX_UI_ACCEPT = 6,
  SFX_UI_BACK = 7,
  SFX_UI_RESET = 8,
  SFX_WHOOP_SMALL_1 = 9,
  SFX_WHOOP_SMALL_2 = 10,
  SFX_WHOOP_SMALL_3 = 11,
  SFX_WHOOP_SMALL_4 = 12,
  SFX_IMPACT_SOFT_1 = 13,
  SFX_IMPACT_HARD_1 = 14,
  SFX_IMPACT_HARD_2 = 15,
  SFX_IMPACT_HARD_3 = 16,
  SFX_SPRING_BOUNCE = 17,
  SFX_IMPACT_SQUISHY_1 = 18,
  SFX_IMPACT_SQUISHY_2 = 19,
  SFX_IMPACT_SQUISHY_3 = 20,
  SFX_COLLECT_ITEM_1 = 21,
  SFX_COLLECT_ITEM_2 = 22,
  SFX_COLLECT_ITEM_3 = 23,
  SFX_COLLECT_ITEM_4 = 24,
  AMB_WATER_POUR = 25,
  AMB_TATTOO_GUN_LOOP = 26,
  SFX_IMPACT_PUNCH_1 = 27,
  SFX_POP_BUBBLE_1 = 28,
  SFX_KNIFE_SLICE_1 = 29,
  SFX_DONUT_DOWN_1 = 30,
  SFX_DONUT_UP_1 = 31,
  SFX_ICE_POUR_1 = 32,
  SFX_ICE_POUR_2 = 33,
  SFX_TOILET_EAT_1 = 34,
};
// Number of real sound ids (0 .. SOUND_ID_COUNT - 1).
inline constexpr int SOUND_ID_COUNT = 35;

// Every value with its name, EMPTY first then in id order; content may name
// ids ("SFX_UI_ACCEPT") as well as give their number.
std::span<const std::pair<SoundIDs, const char*>> EnumNames(SoundIDs);

enum class SoundType : int { MUSIC = 0, SFX = 1, AMBIENCE = 2 };
std::span<const std::pair<SoundType, const char*>> EnumNames(SoundType);

// The player's sound preferences. Volumes are 0..1.
struct AudioSetting {
  float sfxVolume = 1.0f;
  float musicVolume = 1.0f;
  float ambVolume = 1.0f;
  bool musicEnabled = true;
  bool sfxEnabled = true;
  bool ambEnabled = true;

  // The stored form: one compact JSON object with exactly these six keys in
  // this order, volumes as the shortest number that reads back the same float,
  // e.g. {"sfxVolume":1.0,"musicVolume":0.5,"ambVolume":1.0,"musicEnabled":false,...}.
  std::string ToJson() const;
  // Reads the stored form. Missing keys keep their defaults and unknown keys
  // are ignored; text that is not a JSON object, or a key of the wrong type,
  // fails with the reason in `error` and leaves `out` untouched. Volumes are
  // clamped to 0..1 (a damaged store never makes a channel louder than full).
  static bool FromJson(std::string_view text, AudioSetting& out, std::string& error);

  friend bool operator==(const AudioSetting&, const AudioSetting&) = default;
};

class SoundSystem : public Plimsa::Utilities::SingletonSceneComponent<SoundSystem> {
 public:
  static constexpr float MIN_MIXER_VALUE = -80.0f;  // decibels of silence
  static constexpr const char* MASTER_VOLUME = "MasterVolume";
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* SFX_VOLUME = "SFXVolume";
  static constexpr const char* AMB_VOLUME = "AmbienceVolume";
  static constexpr const char* SETTING_KEY = "AUDIO_SETTING";
  static constexpr const char* TAG = "[SoundSystem]";

  // Content fields.
  engine::AssetRef<engine::AudioMixer> Mixer;
  engine::Ref<engine::AudioSource> MusicPlayer;         // routed to the music group
  engine::AssetRef<engine::Prefab> SFXPlayerPreb;       // an AudioSource routed to the effects group
  engine::AssetRef<engine::Prefab> AmbPlayerPreb;       // the same for ambience
  std::vector<engine::AssetRef<engine::AudioClip>> clips;  // indexed by SoundIDs

  // True once the registered sound system was destroyed; callers that may run
  // during shutdown test it before using Instance(). A new sound system
  // registering (the next run, the next test world) clears it.
  static bool IsDestroy() { return isDestroy; }

  // Mixer level of a volume: v x 80 - 80 dB, linear in decibels (0 gives
  // -80, 0.5 gives -40, 1 gives 0). Volumes are clamped to 0..1, NaN is 0.
  static float Level(float volume);

  // Whether another application is playing audio, asked at start and when the
  // app returns to the foreground; while it is, the master level is silent.
  // The device bridge installs its answer here; without one the answer is no.
  static void SetOtherAudioPlayingQuery(std::function<bool()> query);

  // --- Playing. Each returns the player it started, or null for an id
  // outside the clips (EMPTY included) or a pool that could not grow.
  // Costs one walk over the pool; a new pooled player instantiates the
  // template once.

  // clips[id] on MusicPlayer, looping; a second call replaces the first tune.
  engine::AudioSource* PlayBGM(SoundIDs id);
  // clips[id] once on a player of the effect pool.
  engine::AudioSource* PlaySFX(SoundIDs id);
  // PlaySFX of an id drawn uniformly from [from, to], both ends included.
  engine::AudioSource* PlayRandomSFX(SoundIDs from, SoundIDs to);
  // clips[id] on a player of the ambience pool, looping or not.
  engine::AudioSource* PlayAmbience(SoundIDs id, bool loop);
  // Puts a borrowed player's node back under the sound system, keeping its
  // local position, rotation and scale.
  void ReturnAudioSource(engine::Transform* node);

  // --- Switches and volumes. A stored change is written to the local store
  // at once (one committed write); a volume change on a switched-off channel
  // only updates the stored value and is heard when the channel is enabled.

  void OnEnableMusic(bool enable);
  void OnEnableSFX(bool enable);
  void OnEnableAmb(bool enable);
  // MUSIC, AMBIENCE, anything else counts as effects.
  void OnSoundStatusChanged(SoundType type, bool enable);
  void OnMusicVolumeChange(float value, bool settingChange);
  void OnSFXVolumeChange(float value, bool settingChange);
  void OnAmbVolumeChange(float value, bool settingChange);
  // The channel's change with (volume, stored).
  void OnVolumeChanged(SoundType type, float volume);
  // The channel's change with (its stored volume x percent, forceSettingChange).
  void OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange);
  // Ambience, then music, to 0.8 x their stored volumes; nothing is stored.
  void ReduceLoopTypeVolume();
  // Ambience, then music, back to their stored volumes; nothing is stored.
  void ResumeLoopTypeVolume();
  // Music to 0.75 (absolute); nothing is stored.
  void LowerBGMVolume();
  // Music to 1.0 (absolute, whatever the stored volume); nothing is stored.
  void ResumeBGMVolume();
  // "MasterVolume" := Level(value).
  void OnMasterVolumeChange(float value);
  // Master silent while another application plays audio, else full.
  void CheckMasterVolume();

  bool IsMusicEnable() const { return setting.musicEnabled; }
  bool IsSFXEnable() const { return setting.sfxEnabled; }
  bool IsAmbEnable() const { return setting.ambEnabled; }
  const AudioSetting& GetSetting() const { return setting; }

  // --- Comfort options. They are stored beside the sound settings, as the
  // key "comfort" of the same record (left out while every option is at its
  // default, so the stored text of a player who never changed one stays the
  // six sound keys). A damaged "comfort" logs one line and gives the default
  // options while the sound settings read as before.
  const ComfortSetting& GetComfort() const { return comfort; }
  // Applies (Comfort::Apply) and stores at once.
  void SetComfort(const ComfortSetting& value);

  // The pools as they stand (nothing before their first use). Destroyed
  // players are dropped from them on the next acquisition.
  const std::optional<std::vector<engine::Ref<engine::AudioSource>>>& SfxPool() const { return sfxPool; }
  const std::optional<std::vector<engine::Ref<engine::AudioSource>>>& AmbPool() const { return ambPool; }

  void Awake() override;
  void Start() override;
  // Paused: saves the setting and silences the master; resumed: CheckMasterVolume.
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  engine::AudioSource* Play(SoundType type, int id, bool loop);
  engine::AudioSource* Acquire(std::optional<std::vector<engine::Ref<engine::AudioSource>>>& pool,
                               const engine::AssetRef<engine::Prefab>& preb, const char* failure);
  // Sets a channel's mixer parameter from its switch and volume.
  void ApplyChannel(const char* parameter, bool enabled, float volume);
  void SetParameter(const char* parameter, float decibels);
  void LoadSetting();
  void LoadStored();
  // The stored form of the sound settings and the comfort options.
  std::string StoredText() const;
  // Writes the setting when it differs from what the store holds.
  void Save();

  std::optional<std::vector<engine::Ref<engine::AudioSource>>> sfxPool;
  std::optional<std::vector<engine::Ref<engine::AudioSource>>> ambPool;
  AudioSetting setting;
  ComfortSetting comfort;
  std::string saved;         // the stored text as last read or written
  bool registered = false;   // this copy is the Instance
  bool mixerWarned = false;

  static inline bool isDestroy = false;
};

// Plays a sound and a haptic pulse from content: bind TriggerSFX to a button
// or an animation event.
class SoundTrigger : public engine::Component {
 public:
  SoundIDs soundID = SoundIDs::EMPTY;
  UIFeedbackType hapticType = UIFeedbackType::NONE;

  // PlaySFX(soundID) when the sound system exists (EMPTY plays nothing), then
  // the haptic pulse unless hapticType is NONE.
  void TriggerSFX();
};
