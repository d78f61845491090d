// Switches, volumes and the master level on the mixer.

#include <limits>

#include "sound_test_env.h"

namespace sound_test {
namespace {

// Checks how volumes, channel switches and the master level turn into decibels on the mixer. Tests
// act through SoundSystem and read the level back with Param, which gives 999 for a parameter the
// mixer lacks, so a missing one fails the comparison. CHANNELS ties each SoundType to its mixer
// parameter and its two AudioSetting fields, so that one loop can run the same steps on music,
// effects and ambience. Setting and mixer are checked side by side because they may differ on
// purpose: a temporary level moves only the mixer, and a volume set on a switched-off channel
// moves only the setting.
struct Channel {
  SoundType type;
  const char* parameter;
  float AudioSetting::*volume;
  bool AudioSetting::*enabled;
};
const Channel CHANNELS[] = {
    {SoundType::MUSIC, SoundSystem::MUSIC_VOLUME, &AudioSetting::musicVolume, &AudioSetting::musicEnabled},
    {SoundType::SFX, SoundSystem::SFX_VOLUME, &AudioSetting::sfxVolume, &AudioSetting::sfxEnabled},
    {SoundType::AMBIENCE, SoundSystem::AMB_VOLUME, &AudioSetting::ambVolume, &AudioSetting::ambEnabled},
};

TEST(SoundLevel, IsLinearInDecibels) {
  struct Case {
    float volume;
    float decibels;
  };
  // Within 0..1 the rule is -80 + 80 * volume: 0.25 gives -80 + 20 = -60 and 0.8 gives -80 + 64 =
  // -16. NaN has to come out as silence, not as NaN or full level.
  const Case cases[] = {
      {0.0f, -80.0f}, {0.25f, -60.0f}, {0.5f, -40.0f}, {0.75f, -20.0f}, {0.8f, -16.0f}, {1.0f, 0.0f},
      // Outside 0..1 the level stays between silence and full.
      {-0.5f, -80.0f}, {1.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), -80.0f},
  };
  // The tolerance is for volumes such as 0.8, which binary floats cannot hold exactly.
  for (const Case& c : cases) EXPECT_NEAR(SoundSystem::Level(c.volume), c.decibels, 1e-4f) << c.volume;
}

TEST_F(SoundSystemTest, ChannelLevelsFollowVolumeAndSwitch) {
  ASSERT_NE(Boot(), nullptr);
  for (const Channel& ch : CHANNELS) {
    SCOPED_TRACE(ch.parameter);
    // The expected levels are -80, -40 and 0 dB. At volume 0 the switch makes no audible
    // difference, so the enabled flag is checked as well as the level.
    for (float volume : {0.0f, 0.5f, 1.0f}) {
      SCOPED_TRACE(volume);
      sounds_->OnVolumeChanged(ch.type, volume);
      EXPECT_FLOAT_EQ(Param(ch.parameter), SoundSystem::Level(volume));
      EXPECT_EQ(sounds_->GetSetting().*ch.volume, volume);

      // Off silences the channel and keeps its volume; on brings it back.
      sounds_->OnSoundStatusChanged(ch.type, false);
      EXPECT_EQ(Param(ch.parameter), SoundSystem::MIN_MIXER_VALUE);
      EXPECT_FALSE(sounds_->GetSetting().*ch.enabled);
      EXPECT_EQ(sounds_->GetSetting().*ch.volume, volume);
      sounds_->OnSoundStatusChanged(ch.type, true);
      EXPECT_FLOAT_EQ(Param(ch.parameter), SoundSystem::Level(volume));
      EXPECT_TRUE(sounds_->GetSetting().*ch.enabled);
    }
  }
  // The read-only switches report the setting.
  sounds_->OnEnableMusic(false);
  sounds_->OnEnableAmb(false);
  EXPECT_FALSE(sounds_->IsMusicEnable());
  // The loop above left effects switched on, so this also shows that the two calls before it
  // touched only their own channels.
  EXPECT_TRUE(sounds_->IsSFXEnable());
  EXPECT_FALSE(sounds_->IsAmbEnable());
}

TEST_F(SoundSystemTest, UnknownTypeCountsAsEffects) {
  ASSERT_NE(Boot(), nullptr);
  // The value matches none of the types in CHANNELS.
  const SoundType odd = static_cast<SoundType>(7);
  sounds_->OnVolumeChanged(odd, 0.5f);
  EXPECT_EQ(Param(SoundSystem::SFX_VOLUME), -40.0f);
  sounds_->OnSoundStatusChanged(odd, false);
  EXPECT_FALSE(sounds_->IsSFXEnable());
  // Music and ambience still have the full volume of a fresh store, so a call that reached the
  // wrong channel would show here.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), 0.0f);
  EXPECT_EQ(Param(SoundSystem::AMB_VOLUME), 0.0f);
}

TEST_F(SoundSystemTest, VolumeChangeOnSwitchedOffChannelWaitsForTheSwitch) {
  ASSERT_NE(Boot(), nullptr);
  for (const Channel& ch : CHANNELS) {
    SCOPED_TRACE(ch.parameter);
    sounds_->OnSoundStatusChanged(ch.type, false);
    sounds_->OnVolumeChanged(ch.type, 0.5f);
    EXPECT_EQ(Param(ch.parameter), SoundSystem::MIN_MIXER_VALUE);
    EXPECT_EQ(sounds_->GetSetting().*ch.volume, 0.5f);
    sounds_->OnSoundStatusChanged(ch.type, true);
    // Switching on applies the volume set while the channel was off: -80 + 80 * 0.5 = -40.
    EXPECT_EQ(Param(ch.parameter), -40.0f);
  }
  // Unstored changes on a switched-off channel touch nothing at all.
  sounds_->OnEnableMusic(false);
  // If this got through, the music would be at -8 dB, and the resume after it would put it at 0
  // dB.
  sounds_->OnMusicVolumeChange(0.9f, false);
  sounds_->ResumeBGMVolume();
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), SoundSystem::MIN_MIXER_VALUE);
  EXPECT_EQ(sounds_->GetSetting().musicVolume, 0.5f);
}

TEST_F(SoundSystemTest, MusicIsHeardOnlyWhileSwitchedOn) {
  ASSERT_NE(Boot(), nullptr);
  engine::AudioSource* music = sounds_->PlayBGM(SoundIDs::BGM_MUSIC);
  ASSERT_NE(music, nullptr);
  EXPECT_FLOAT_EQ(music->OutputGain(), 1.0f);
  sounds_->OnEnableMusic(false);
  EXPECT_EQ(music->OutputGain(), 0.0f);
  EXPECT_TRUE(music->IsPlaying());  // silenced, not stopped: it comes back where it is
  // 16 frames of 1/16 s make one second. The music started at zero and runs on while silenced, so
  // its time reads 1.0 afterwards.
  world_->Run(16, STEP);
  sounds_->OnEnableMusic(true);
  EXPECT_FLOAT_EQ(music->OutputGain(), 1.0f);
  EXPECT_FLOAT_EQ(music->GetTime(), 1.0f);
}

TEST_F(SoundSystemTest, TemporaryMusicLevelsAreNotStored) {
  ASSERT_NE(Boot(), nullptr);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*call)(SoundSystem&);
    float music;  // dB after the call, stored musicVolume 0.5 and ambVolume 0.5
    float ambience;
  };
  // LowerBGMVolume sets the absolute level of 0.75, which is -20 dB, whatever is stored.
  // ReduceLoopTypeVolume scales the stored volumes: -48 dB is the level of 0.4, or 80% of 0.5. The
  // order of the rows matters for ambience: the first two expect the -40 dB set before the loop,
  // and would find -48 if they came after the reduction.
  const Case cases[] = {
      {"LowerBGMVolume", [](SoundSystem& s) { s.LowerBGMVolume(); }, -20.0f, -40.0f},
      {"ResumeBGMVolume (absolute full)", [](SoundSystem& s) { s.ResumeBGMVolume(); }, 0.0f, -40.0f},
      {"ReduceLoopTypeVolume", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, -48.0f, -48.0f},
      {"ResumeLoopTypeVolume", [](SoundSystem& s) { s.ResumeLoopTypeVolume(); }, -40.0f, -40.0f},
  };
  sounds_->OnVolumeChanged(SoundType::MUSIC, 0.5f);
  sounds_->OnVolumeChanged(SoundType::AMBIENCE, 0.5f);
  const AudioSetting before = sounds_->GetSetting();
  // The saved text is compared as well as the setting in memory, since a temporary level could
  // leak into either one.
  const std::string stored = OfflineData::GetString(SoundSystem::SETTING_KEY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(*sounds_);
    EXPECT_NEAR(Param(SoundSystem::MUSIC_VOLUME), c.music, 1e-4f);
    EXPECT_NEAR(Param(SoundSystem::AMB_VOLUME), c.ambience, 1e-4f);
    EXPECT_EQ(sounds_->GetSetting(), before);
    EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY), stored);
  }
}

TEST_F(SoundSystemTest, LowerThenResumeLeavesMusicAtFullWithItsVolumeKept) {
  ASSERT_NE(Boot(), nullptr);
  sounds_->LowerBGMVolume();
  // The same -20 dB as with a stored volume of 0.5, so the lowered level does not depend on the
  // setting.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), -20.0f);
  sounds_->ResumeBGMVolume();
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), 0.0f);
  EXPECT_EQ(sounds_->GetSetting().musicVolume, 1.0f);
}

TEST_F(SoundSystemTest, VolumeByPercentScalesTheStoredVolume) {
  ASSERT_NE(Boot(), nullptr);
  // Not stored: the same percent gives the same level again.
  sounds_->OnVolumeChangeByPercent(SoundType::MUSIC, 0.5f, false);
  sounds_->OnVolumeChangeByPercent(SoundType::MUSIC, 0.5f, false);
  // Both calls start from the stored 1.0, so each gives 0.5 and -40 dB. Had the first been stored,
  // the second would give 0.25 and -60 dB.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), -40.0f);
  EXPECT_EQ(sounds_->GetSetting().musicVolume, 1.0f);
  // Stored: percents compound.
  sounds_->OnVolumeChangeByPercent(SoundType::SFX, 0.5f, true);
  sounds_->OnVolumeChangeByPercent(SoundType::SFX, 0.5f, true);
  // 1.0 becomes 0.5 and then 0.25, which is -60 dB. These fractions are exact in binary, so plain
  // equality works.
  EXPECT_EQ(Param(SoundSystem::SFX_VOLUME), -60.0f);
  EXPECT_EQ(sounds_->GetSetting().sfxVolume, 0.25f);
  sounds_->OnVolumeChangeByPercent(SoundType::AMBIENCE, 0.75f, true);
  EXPECT_EQ(Param(SoundSystem::AMB_VOLUME), -20.0f);
  EXPECT_EQ(sounds_->GetSetting().ambVolume, 0.75f);
}

TEST_F(SoundSystemTest, PausedGameIsSilentUntilItResumes) {
  ASSERT_NE(Boot(), nullptr);
  sounds_->OnVolumeChanged(SoundType::MUSIC, 0.5f);
  // Makes sure that the master starts at full level; otherwise the silence below would prove
  // nothing.
  ASSERT_EQ(Param(SoundSystem::MASTER_VOLUME), 0.0f);
  world_->SendApplicationPause(true);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), SoundSystem::MIN_MIXER_VALUE);
  // Only the master goes quiet: the player's own levels come back untouched.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), -40.0f);
  world_->SendApplicationPause(false);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), 0.0f);
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), -40.0f);
  EXPECT_EQ(sounds_->GetSetting().musicVolume, 0.5f);
}

TEST_F(SoundSystemTest, MasterIsSilentWhileAnotherAppPlays) {
  bool otherPlaying = true;
  // Set before Boot because the master level is already decided by the end of the first frame. The
  // flag is captured by reference, so later changes to it are seen at the next check.
  SoundSystem::SetOtherAudioPlayingQuery([&] { return otherPlaying; });
  ASSERT_NE(Boot(), nullptr);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), SoundSystem::MIN_MIXER_VALUE);

  // Checked again when the app comes back to the foreground; in the background it is silent anyway.
  otherPlaying = false;
  world_->SendApplicationPause(true);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), SoundSystem::MIN_MIXER_VALUE);
  world_->SendApplicationPause(false);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), 0.0f);
  // Changed before the pause and resume pair, because it is the return to the foreground that asks
  // again.
  otherPlaying = true;
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), SoundSystem::MIN_MIXER_VALUE);
  // The channels keep their own levels meanwhile.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), 0.0f);

  // Without a device bridge nothing else is playing.
  SoundSystem::SetOtherAudioPlayingQuery(nullptr);
  // Asks for the check directly, with no pause and resume around it.
  sounds_->CheckMasterVolume();
  EXPECT_EQ(Param(SoundSystem::MASTER_VOLUME), 0.0f);
}

}  // namespace
}  // namespace sound_test
