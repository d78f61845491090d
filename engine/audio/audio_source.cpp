/*
 * Plays sounds for a game object through one main voice, reused by each Play, and a list of
 * one-shot voices that can overlap it. Voices are made on first need by NewVoice, which also finds
 * the current world's audio system and registers the source with it. From then on the system can
 * call ApplyMix each frame, so changed levels reach voices that are already sounding.
 */
#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {

AudioSource::~AudioSource() { ReleaseVoices(); }

// Clearing system_ makes the next NewVoice look up the world and register again, so the source
// stays usable after its voices are gone.
void AudioSource::ReleaseVoices() {
  if (system_) system_->Unregister(this);
  system_ = nullptr;
  oneShots_.clear();
  voice_.reset();
}

audio::Voice* AudioSource::NewVoice() {
  if (!system_) {
    World* world = World::TryCurrent();
    if (!world) return nullptr;
    system_ = &world->GetSystem<AudioSystem>();
    system_->Register(this);
  }
  return new audio::Voice(system_->Device());
}

audio::Voice* AudioSource::MainVoice() {
  if (!voice_) voice_.reset(NewVoice());
  return voice_.get();
}

// One-shots multiply the source level by their own scale: volume 0.5 with scale 0.4 gives 0.2, and
// mute gives 0 for all.
void AudioSource::ApplyMix() {
  float level = mute ? 0.0f : volume;
  if (voice_) {
    voice_->SetVolume(level);
    voice_->SetOutputGroup(outputAudioMixerGroup);
  }
  for (OneShot& shot : oneShots_) {
    shot.voice->SetVolume(level * shot.scale);
    shot.voice->SetOutputGroup(outputAudioMixerGroup);
  }
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    platform::log::Warning("Audio: cannot play the disabled audio source on " +
                           (GetGameObject() ? GetGameObject()->GetName() : std::string("?")));
    return;
  }
  audio::Voice* voice = MainVoice();
  if (!voice) return;
  // A source without a clip gets an empty one, which replaces whatever the voice held before.
  voice->SetClip(clip ? clip->GetClip() : audio::Clip());
  voice->SetLoop(loop);
  ApplyMix();
  voice->Play();
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  std::string owner = GetGameObject() ? GetGameObject()->GetName() : std::string("?");
  if (!oneShot) {
    platform::log::Warning("Audio: PlayOneShot on " + owner + " was given no clip");
    return;
  }
  if (!IsActiveAndEnabled()) {
    platform::log::Warning("Audio: cannot play the disabled audio source on " + owner);
    return;
  }
  // A paused one-shot is not idle; reusing its voice would lose the sound that UnPause should
  // continue.
  auto idle = std::find_if(oneShots_.begin(), oneShots_.end(),
                           [](const OneShot& s) { return !s.voice->IsPlaying() && !s.voice->IsPaused(); });
  if (idle == oneShots_.end()) {
    audio::Voice* voice = NewVoice();
    if (!voice) return;
    oneShots_.push_back({std::unique_ptr<audio::Voice>(voice), 1.0f});
    // push_back may move the list's storage, so the iterator is taken afresh.
    idle = oneShots_.end() - 1;
  }
  idle->scale = std::clamp(volumeScale, 0.0f, 1.0f);
  idle->voice->SetClip(oneShot->GetClip());
  idle->voice->SetLoop(false);
  // Mixing before Play keeps a reused voice from starting at the scale of its previous sound.
  ApplyMix();
  idle->voice->Play();
}

void AudioSource::Stop() {
  if (voice_) voice_->Stop();
  for (OneShot& shot : oneShots_) shot.voice->Stop();
}

void AudioSource::Pause() {
  if (voice_) voice_->Pause();
  for (OneShot& shot : oneShots_) shot.voice->Pause();
}

void AudioSource::UnPause() {
  if (voice_) voice_->UnPause();
  for (OneShot& shot : oneShots_) shot.voice->UnPause();
}

bool AudioSource::IsPlaying() const {
  if (voice_ && voice_->IsPlaying()) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return s.voice->IsPlaying(); });
}

float AudioSource::GetTime() const { return voice_ ? voice_->Time() : 0.0f; }

float AudioSource::OutputGain() const { return voice_ ? voice_->OutputGain() : 0.0f; }

// Runs on each enable, so a source that is switched off and on starts its clip again.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

// Writes to volume, mute and outputAudioMixerGroup reach live voices at the next ApplyMix, while
// clip and loop wait for the next Play.
DW_REGISTER_COMPONENT(engine::AudioSource, "AudioSource") {
  t.Field("clip", &engine::AudioSource::clip);
  t.Field("outputAudioMixerGroup", &engine::AudioSource::outputAudioMixerGroup);
  t.Field("volume", &engine::AudioSource::volume);
  t.Field("loop", &engine::AudioSource::loop);
  t.Field("playOnAwake", &engine::AudioSource::playOnAwake);
  t.Field("mute", &engine::AudioSource::mute);
  t.Method("Play", &engine::AudioSource::Play);
  t.Method("Stop", &engine::AudioSource::Stop);
  t.Method("Pause", &engine::AudioSource::Pause);
  t.Method("UnPause", &engine::AudioSource::UnPause);
}
