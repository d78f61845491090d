/*
 * Lets a mixer asset describe volume groups and control the mixer of the current world's sound
 * device. The asset holds just the description; levels set or read by parameter live in that
 * mixer, which all mixer assets of the world share.
 */
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

void AudioMixerGroup::Fields(RecordFields<AudioMixerGroup>& f) {
  f.Field("name", &AudioMixerGroup::name);
  f.Field("parent", &AudioMixerGroup::parent);
  f.Field("parameter", &AudioMixerGroup::parameter);
  f.Field("decibels", &AudioMixerGroup::decibels);
}

// Asking for the mixer opens the sound device if the world has none yet. Outside a world the
// result is null, and the callers then do nothing or report failure.
audio::Mixer* AudioMixer::Target() const {
  World* world = World::TryCurrent();
  return world ? &world->GetSystem<AudioSystem>().Device().GetMixer() : nullptr;
}

// Overwrites levels set earlier through SetFloat, since the whole layout is configured anew from
// the asset's groups.
void AudioMixer::Apply() {
  audio::Mixer* mixer = Target();
  if (!mixer) return;
  audio::MixerLayout layout;
  for (const AudioMixerGroup& g : groups) layout.groups.push_back({g.name, g.parent, g.parameter, g.decibels});
  mixer->Configure(layout);
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  audio::Mixer* mixer = Target();
  return mixer && mixer->SetFloat(parameter, decibels);
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  audio::Mixer* mixer = Target();
  return mixer ? mixer->GetFloat(parameter) : std::nullopt;
}

bool AudioMixer::HasGroup(std::string_view group) const {
  audio::Mixer* mixer = Target();
  return mixer && mixer->HasGroup(group);
}

}  // namespace engine

DW_REGISTER_ASSET(engine::AudioMixer, "AudioMixer") { t.Field("groups", &engine::AudioMixer::groups); }
