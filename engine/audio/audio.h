#pragma once
// Sound output: clips, voices that play them, and a mixer of named groups with
// decibel parameters (namespace engine::audio); on top of them the component
// layer scenes use: AudioSystem, AudioClip, AudioMixer, AudioSource (namespace
// engine, at the end of this file).
//
// One AudioDevice per run owns the output. Its SDL backend opens the sound card
// (44.1 kHz stereo) through SDL_mixer; its headless backend has no device at all
// and tracks playback by clip length against the clock the caller advances, so
// "is playing" and "finished" read the same on a build server as on a desktop.
// Voices route through a group of the device's Mixer; a voice's output gain is
// its own volume times the linear gain of its group and every group above it,
// and it follows parameter changes while the voice plays.
//
// Main thread only. Failures never throw: a clip that cannot be loaded, an
// unknown group or parameter, a device that cannot be opened each log one line
// starting with "Audio: " and carry on with silence or defaults.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/system.h"

namespace engine::audio {

// Decibels at and below which a group is silent.
inline constexpr float SILENCE_DB = -80.0f;
// Loudest level a group parameter accepts; higher values are clamped.
inline constexpr float MAX_DB = 20.0f;

// Linear gain of a level: 10^(dB/20); SILENCE_DB and below (and NaN) give 0.
float DecibelsToGain(float decibels);

// ---------------------------------------------------------------------------
// Mixer

// One group of a mixer description. The first group is the root; every other
// group names a parent declared before it.
struct MixerGroupDesc {
  std::string name;       // "Music"
  std::string parent;     // "" only for the root
  std::string parameter;  // exposed decibel parameter ("MusicVolume"), "" for none
  float decibels = 0.0f;  // starting level
};

struct MixerLayout {
  std::vector<MixerGroupDesc> groups;
};

// Master with the children Music, SFX and Ambience, exposed as "MasterVolume",
// "MusicVolume", "SFXVolume" and "AmbienceVolume", all at 0 dB.
MixerLayout DefaultMixerLayout();

// A tree of groups, each with a level in decibels. Cheap: a handful of groups,
// looked up by name with a linear scan.
class Mixer {
 public:
  explicit Mixer(const MixerLayout& layout = DefaultMixerLayout());
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Replaces every group. Faulty entries are logged and repaired: a group with
  // no name or a repeated name is dropped, an unknown parent becomes the root,
  // a repeated parameter is dropped; an empty layout gives the default one.
  // Playing voices pick up the new gains at once.
  void Configure(const MixerLayout& layout);

  // Sets an exposed parameter, clamped to [SILENCE_DB, MAX_DB]. Unknown names
  // and NaN log a warning and return false. Playing voices of the device that
  // owns this mixer are updated before it returns (one pass over its voices).
  bool SetFloat(std::string_view parameter, float decibels);
  // The parameter's level in decibels, or nothing for an unknown name.
  std::optional<float> GetFloat(std::string_view parameter) const;

  bool HasGroup(std::string_view group) const;
  const std::string& RootGroup() const;
  // Linear gain of a group: the product of DecibelsToGain over the group and
  // its ancestors. An unknown name is treated as the root.
  float GroupGain(std::string_view group) const;

 private:
  struct Group {
    std::string name;
    int parent = -1;
    std::string parameter;
    float decibels = 0.0f;
  };
  int Find(std::string_view group) const;

  std::vector<Group> groups_;
  std::function<void()> changed_;  // set by the owning device
  friend class AudioDevice;
};

// ---------------------------------------------------------------------------
// Clips

struct ClipData;

// A loaded sound. Copies share the decoded samples; the samples are freed with
// the last copy. A default clip, and the clip of a failed load, is empty: it
// has zero length and plays nothing.
class Clip {
 public:
  Clip() = default;

  bool IsEmpty() const;
  // Seconds of sound at normal speed.
  float Length() const;
  // Whether the decoded samples are in memory. A clip loaded from a file on
  // the SDL backend is decoded at its first Play; headless clips never are.
  bool IsDecoded() const;
  // The path or name it was loaded under ("" for a default clip).
  const std::string& Name() const;

  friend bool operator==(const Clip& a, const Clip& b) { return a.data_ == b.data_; }

 private:
  explicit Clip(std::shared_ptr<ClipData> data) : data_(std::move(data)) {}
  std::shared_ptr<ClipData> data_;  // copies share the samples, decoded once
  friend class AudioDevice;
  friend class Voice;
};

// ---------------------------------------------------------------------------
// Device

enum class Backend { Sdl, Headless };

struct DeviceOptions {
  Backend backend = Backend::Sdl;
  int frequency = 44100;
  // Mixer channels allocated at start; doubled whenever every one is busy.
  int initialChannels = 32;
  // SDL backend: clips loaded from a file at least this long (the music) are
  // streamed from it as they play instead of being decoded whole. One stream
  // plays at a time; a second long clip meanwhile is decoded as usual.
  float streamFromSeconds = 10.0f;
  MixerLayout mixer = DefaultMixerLayout();
};

class Voice;

class AudioDevice {
 public:
  // Opens the chosen backend. If the SDL device cannot be opened (no sound
  // card, no driver, another SDL device already open) it logs one line and
  // runs headless. Opening SDL takes a few milliseconds; headless is free.
  explicit AudioDevice(const DeviceOptions& options = {});
  // Stops every voice, detaches them (they read as stopped and may later bind
  // to another device) and closes the sound card.
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The most recently opened device that is still alive, or null.
  static AudioDevice* Current();

  Backend GetBackend() const { return backend_; }
  Mixer& GetMixer() { return mixer_; }
  const Mixer& GetMixer() const { return mixer_; }

  // Loads a WAV or Ogg Vorbis file (and whatever else SDL_mixer decodes on the
  // SDL backend). Only the headers are read, for the length: a few small
  // reads. On SDL the whole file is decoded into the device's format at the
  // clip's first Play (the cost of reading and converting it, then and once);
  // a file whose headers this reader does not know is decoded at once.
  // Failure logs "Audio: cannot load <path>: <reason>" and returns an empty
  // clip named after the path; a file that fails to decode at its first Play
  // logs the same line then and plays nothing.
  Clip LoadClip(const std::string& path);
  // The same from bytes in memory, decoded at once on SDL; name is used in
  // the log and by Clip::Name.
  Clip LoadClipFromMemory(std::span<const std::uint8_t> bytes, const std::string& name);

  // Advances playback by one frame: call once per frame with the frame's
  // unscaled time. Headless voices end here when their clip runs out; SDL
  // voices whose channel has gone quiet are released. One pass over the voices.
  void Update(float dtSeconds);

  // Voices currently playing (not paused, not finished).
  int PlayingVoiceCount() const;
  // Mixer channels allocated on the SDL backend (0 headless).
  int ChannelCount() const { return static_cast<int>(channelOwners_.size()); }

 private:
  friend class Voice;
  void Attach(Voice* voice);
  void Detach(Voice* voice);
  // A free mixer channel for the voice, growing the pool if needed; -1 if SDL
  // refuses to grow.
  int AcquireChannel(Voice* voice);
  // Decodes a clip loaded from a file, on first use; false (one log line, the
  // first time) when it cannot be.
  bool EnsureDecoded(ClipData& data);
  // Plays the clip's file on the one stream for the voice; false when another
  // voice has it or the file cannot be streamed.
  bool AcquireStream(Voice* voice, const ClipData& data, bool loop, float gain);
  void ReleaseStream();
  void ReleaseChannel(int channel);
  void ApplyGains();

  Backend backend_ = Backend::Headless;
  std::uint64_t serial_ = 0;  // tells clips decoded for this opening from older ones
  int outFrequency_ = 0;
  int outChannels_ = 0;
  int outBytesPerSample_ = 0;
  Mixer mixer_;
  std::vector<Voice*> voices_;
  std::vector<Voice*> channelOwners_;  // SDL channel index -> voice, null when free
  float streamFromSeconds_ = 10.0f;
  Voice* streamOwner_ = nullptr;  // the voice on the stream, if any
};

// ---------------------------------------------------------------------------
// Voices

// A player: one clip at a time on its own mixer channel, routed through a mixer
// group. A default voice binds to AudioDevice::Current() when it first plays;
// with no device it stays silent. Clip, loop flag, volume and group can be set
// at any time; the loop flag takes effect at the next Play.
class Voice {
 public:
  Voice() = default;
  explicit Voice(AudioDevice& device);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Changing the clip stops the voice.
  void SetClip(const Clip& clip);
  const Clip& GetClip() const { return clip_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  // 0..1, clamped; applies at once to a playing voice.
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  // The mixer group to play through; "" means the root group. An unknown name
  // plays through the root and logs one warning.
  void SetOutputGroup(std::string_view group);
  const std::string& OutputGroup() const { return group_; }

  // Starts the clip from the beginning (restarting it if it was playing). An
  // empty clip plays nothing. Costs one free-channel search on SDL.
  void Play();
  void Stop();
  void Pause();
  void UnPause();

  // True from Play until the clip ends (never, when looping) or Stop; false
  // while paused.
  bool IsPlaying() const;
  bool IsPaused() const { return state_ == State::Paused; }
  // Seconds into the clip, 0 when stopped. Follows the device's Update clock.
  float Time() const { return position_; }
  // Gain applied to the output now: volume times the group chain, capped at 1;
  // 0 when the voice is neither playing nor paused.
  float OutputGain() const;

 private:
  enum class State { Stopped, Playing, Paused };
  friend class AudioDevice;
  void Bind(AudioDevice* device);
  void Advance(float dtSeconds);
  bool Sounding() const;  // on the card: the channel or stream has not run out
  void ApplyGain();
  float TargetGain();

  AudioDevice* device_ = nullptr;
  Clip clip_;
  bool loop_ = false;
  bool playingLoop_ = false;  // loop flag of the current playback
  float volume_ = 1.0f;
  std::string group_;
  bool groupWarned_ = false;
  State state_ = State::Stopped;
  int channel_ = -1;
  bool streaming_ = false;  // playing on the device's stream rather than a channel
  float position_ = 0.0f;
  float appliedGain_ = 0.0f;
};

}  // namespace engine::audio

// ===========================================================================
// The component layer: what scenes and the game use.
//
// The world's AudioSystem owns its AudioDevice. AudioClip and AudioMixer are
// shared assets read from the packaged content; AudioSource is the player a
// scene object carries. All of it lives in namespace engine, beside the other
// components.

namespace engine {

class AudioSource;

// Opens the world's sound output and moves it forward once per frame (at the
// start of the frame, with the frame's unscaled time, so a sound started in
// frame N has played one frame's worth when frame N+1 runs its Update). Get it
// with World::Current().GetSystem<AudioSystem>(); it is created on first use
// and closes its device with the world.
class AudioSystem : public System {
 public:
  AudioSystem() = default;
  ~AudioSystem() override;

  // The backend that devices opened from now on use. Headless by default, so
  // tests and --headless runs never touch a sound card; a windowed run calls
  // Configure(audio::Backend::Sdl) before its world loads any sound. A device
  // that is already open keeps its backend (one warning line says so).
  static void Configure(audio::Backend backend);
  static audio::Backend ConfiguredBackend();

  // The world's device, opened with the configured backend on the first call
  // (free headless, a few milliseconds on SDL).
  audio::AudioDevice& Device();
  bool HasDevice() const { return device_ != nullptr; }

  // Copies every playing source's volume, mute and output group to its voices
  // (so plain field writes are heard from the next frame), then advances the
  // device by the frame's unscaled time. One pass over the sources.
  void BeginFrame() override;

 private:
  friend class AudioSource;
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

  std::unique_ptr<audio::AudioDevice> device_;
  audio::Backend openedWith_ = audio::Backend::Headless;
  bool backendWarned_ = false;
  std::vector<AudioSource*> sources_;
};

// A sound file of the packaged content, loaded through the current world's
// device. The path is relative to the packaged assets folder, without an
// extension ("sounds/SFX_WIN" finds sounds/SFX_WIN.wav, else .ogg) or with
// one. A missing or unreadable file logs one line and gives an empty clip
// that plays nothing; the asset itself still loads, so content that names it
// keeps working. Loading reads the file's headers only; on SDL the samples
// are decoded at the clip's first Play. Each path is loaded once per world.
class AudioClip : public Asset {
 public:
  const audio::Clip& GetClip() const { return clip; }
  float Length() const { return clip.Length(); }
  bool IsEmpty() const { return clip.IsEmpty(); }

  audio::Clip clip;
};

// One group of a mixer asset: {"name": "Music", "parent": "Master",
// "parameter": "MusicVolume", "decibels": 0}.
struct AudioMixerGroup {
  std::string name;
  std::string parent;     // "" for the first (root) group
  std::string parameter;  // exposed decibel parameter, "" for none
  float decibels = 0.0f;
  static void Fields(RecordFields<AudioMixerGroup>& f);
};

// The mixer of the world's device, described by a shared asset:
//   {"type": "AudioMixer", "groups": [{"name": "Master", "parameter": "MasterVolume"}, ...]}
// Loading the asset configures the device's mixer with these groups (faulty
// groups are logged and repaired as Mixer::Configure says). There is one
// mixer per device: the last mixer asset applied decides the groups, and every
// AudioMixer asset reads and writes that one mixer.
class AudioMixer : public Asset {
 public:
  std::vector<AudioMixerGroup> groups;

  void OnLoaded() override { Apply(); }
  // (Re)configures the device's mixer from `groups`; for assets made in code.
  void Apply();

  // An exposed parameter in decibels (audio::SILENCE_DB = silence), clamped
  // to [SILENCE_DB, MAX_DB]; unknown names log a warning and return false.
  bool SetFloat(std::string_view parameter, float decibels);
  // The parameter's level, or nothing for an unknown name.
  std::optional<float> GetFloat(std::string_view parameter) const;
  bool HasGroup(std::string_view group) const;

 private:
  audio::Mixer* Target() const;
};

// A player on a scene object: one clip at a time (Play), plus any number of
// overlapping one-shots (PlayOneShot), routed to a mixer group. Field writes
// (volume, mute, output group) reach a playing sound at the start of the next
// frame; clip and loop are read at Play. Disabling or destroying the source or
// its object stops every sound it plays. With playOnAwake the clip starts each
// time the source becomes enabled and active.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  AssetRef<AudioClip> clip;
  std::string outputAudioMixerGroup;  // mixer group name; "" plays through the root
  float volume = 1.0f;                // 0..1
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;

  // Starts `clip` from its beginning (restarting it if it plays). Nothing
  // plays without a clip, with an empty clip, or on a source that is not
  // active and enabled (one warning line).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShot` once at volume x volumeScale beside whatever this source
  // plays, without interrupting it. Finished one-shot voices are reused.
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);

  // True while the clip or a one-shot plays (false while paused).
  bool IsPlaying() const;
  // Seconds into the clip (0 when stopped).
  float GetTime() const;
  // Gain the clip is heard at now: volume through the mixer group chain, 0
  // when it does not play (Voice::OutputGain).
  float OutputGain() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    std::unique_ptr<audio::Voice> voice;
    float scale = 1.0f;
  };
  audio::Voice* MainVoice();
  audio::Voice* NewVoice();
  void ApplyMix();
  void ReleaseVoices();

  AudioSystem* system_ = nullptr;  // set with the first voice
  std::unique_ptr<audio::Voice> voice_;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
