/*
 * Owns a world's sound device and keeps the list of sources that have asked for voices. The device
 * opens at the first call to Device, with the backend configured at that moment. Each frame pushes
 * the sources' levels to their voices before the device moves time forward.
 */
#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "platform/log/log.h"

namespace engine {
namespace {

audio::Backend configuredBackend = audio::Backend::Headless;

}  // namespace

void AudioSystem::Configure(audio::Backend backend) { configuredBackend = backend; }

audio::Backend AudioSystem::ConfiguredBackend() { return configuredBackend; }

AudioSystem::~AudioSystem() {
  // Sources normally die with their scenes first; any left over let go of
  // their voices before the device closes.
  for (AudioSource* source : sources_) {
    source->ReleaseVoices();
    source->system_ = nullptr;
  }
  sources_.clear();
}

audio::AudioDevice& AudioSystem::Device() {
  if (!device_) {
    audio::DeviceOptions options;
    options.backend = configuredBackend;
    // Records the backend asked for, not the outcome, so a device that fell back to silence does
    // not trigger the warning below.
    openedWith_ = configuredBackend;
    device_ = std::make_unique<audio::AudioDevice>(options);
  } else if (openedWith_ != configuredBackend && !backendWarned_) {
    platform::log::Warning("Audio: the backend was changed after this world opened its sound device; it takes effect in the next world");
    backendWarned_ = true;
  }
  return *device_;
}

void AudioSystem::BeginFrame() {
  // Without a device no voice was made, so there is nothing to mix, and a silent world does not
  // open one here.
  if (!device_) return;
  for (AudioSource* source : sources_) source->ApplyMix();
  device_->Update(Time::UnscaledDeltaTime());
}

void AudioSystem::Register(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) { std::erase(sources_, source); }

}  // namespace engine
