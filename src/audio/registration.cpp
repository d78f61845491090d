// Content names of the sound system's types, fields and wired methods.

#include "src/audio/audio.h"

// Binds the two sound components to the names content uses, so their fields can be filled and
// their methods called by name. PlaySFX goes through an adapter that turns the content value into
// a numeric id.
DW_REGISTER_COMPONENT(SoundSystem, "SoundSystem") {
  t.Field("Mixer", &SoundSystem::Mixer);
  t.Field("MusicPlayer", &SoundSystem::MusicPlayer);
  t.Field("SFXPlayerPreb", &SoundSystem::SFXPlayerPreb);
  t.Field("AmbPlayerPreb", &SoundSystem::AmbPlayerPreb);
  t.Field("clips", &SoundSystem::clips);
  t.Method("OnEnableMusic", &SoundSystem::OnEnableMusic);
  t.Method("OnEnableSFX", &SoundSystem::OnEnableSFX);
  t.Method("OnEnableAmb", &SoundSystem::OnEnableAmb);
  t.Method("OnMasterVolumeChange", &SoundSystem::OnMasterVolumeChange);
  t.Method("ReduceLoopTypeVolume", &SoundSystem::ReduceLoopTypeVolume);
  t.Method("ResumeLoopTypeVolume", &SoundSystem::ResumeLoopTypeVolume);
  t.Method("LowerBGMVolume", &SoundSystem::LowerBGMVolume);
  t.Method("ResumeBGMVolume", &SoundSystem::ResumeBGMVolume);
  t.Call("PlaySFX", [](SoundSystem& s, const engine::Value& v) {
    // Starts at the value of EMPTY, so a conversion that leaves id unwritten plays nothing: Play
    // refuses negative ids.
    int id = -1;
    engine::ConvertValue<int>(v, id);
    s.PlaySFX(static_cast<SoundIDs>(id));
  }, true);
}

DW_REGISTER_COMPONENT(SoundTrigger, "SoundTrigger") {
  t.Field("soundID", &SoundTrigger::soundID);
  t.Field("hapticType", &SoundTrigger::hapticType);
  t.Method("TriggerSFX", &SoundTrigger::TriggerSFX);
}
