// The packaged sound system: its prefab, clips, mixer and players.

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sound_test_env.h"

namespace sound_test {
namespace {

TEST_F(SoundSystemTest, PackagedPrefabLoadsWithoutComplaint) {
  platform::log::Capture log;
  ASSERT_NE(Boot(), nullptr);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << log.AtLeast(platform::log::Level::Warning).front();
  EXPECT_FALSE(SoundSystem::IsDestroy());
}

TEST_F(SoundSystemTest, ClipsFollowTheGeneratedClipList) {
  ASSERT_NE(Boot(), nullptr);
  std::ifstream in(platform::fs::AssetsPath() + "/sounds/clips.json");
  ASSERT_TRUE(in) << "the build writes sounds/clips.json";
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json files = nlohmann::json::parse(text.str());
  // The counts must agree first, because the loop below indexes the file list and the clips with
  // the same id.
  ASSERT_EQ(files.size(), static_cast<size_t>(SOUND_ID_COUNT));
  ASSERT_EQ(sounds_->clips.size(), files.size());

  // The list has one entry ahead of the sound with value 0, hence the id + 1 below: clip 0 is
  // compared with names[1].
  auto names = EnumNames(SoundIDs{});
  for (int id = 0; id < SOUND_ID_COUNT; ++id) {
    SCOPED_TRACE(id);
    engine::AudioClip* clip = sounds_->clips[id].Get();
    ASSERT_NE(clip, nullptr);
    // Clip paths carry no extension, while the generated list does.
    EXPECT_EQ(clip->GetPath() + ".wav", "sounds/" + files[id].get<std::string>());
    // Element i of the list is the sound id whose value is i.
    EXPECT_EQ(static_cast<int>(names[id + 1].first), id);
    EXPECT_EQ(clip->GetPath(), std::string("sounds/") + names[id + 1].second);
    EXPECT_GT(clip->Length(), 0.0f);
  }
}

TEST_F(SoundSystemTest, MixerAndPlayersAreRoutedByChannel) {
  ASSERT_NE(Boot(), nullptr);
  ASSERT_TRUE(sounds_->Mixer);
  EXPECT_EQ(sounds_->Mixer->GetPath(), "Audio/MainMixer");
  for (const char* parameter : {SoundSystem::MASTER_VOLUME, SoundSystem::MUSIC_VOLUME, SoundSystem::SFX_VOLUME,
                                SoundSystem::AMB_VOLUME})
    EXPECT_EQ(sounds_->Mixer->GetFloat(parameter), 0.0f) << parameter;

  ASSERT_TRUE(sounds_->MusicPlayer);
  EXPECT_EQ(sounds_->MusicPlayer->outputAudioMixerGroup, "Music");
  // The effect and ambience players are obtained by playing a clip, unlike the music player, which
  // is a member; both must play here to have a gain to compare.
  engine::AudioSource* effect = sounds_->PlaySFX(SoundIDs::SFX_WIN);
  engine::AudioSource* ambience = sounds_->PlayAmbience(SoundIDs::AMB_WATER_POUR, true);
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(ambience, nullptr);
  EXPECT_EQ(effect->outputAudioMixerGroup, "SFX");
  EXPECT_EQ(ambience->outputAudioMixerGroup, "Ambience");
  for (const char* group : {"Music", "SFX", "Ambience"}) EXPECT_TRUE(sounds_->Mixer->HasGroup(group)) << group;

  // Each channel's parameter silences only its own players.
  sounds_->OnEnableSFX(false);
  EXPECT_EQ(effect->OutputGain(), 0.0f);
  EXPECT_GT(ambience->OutputGain(), 0.0f);
  // The ambience was still audible after the effects were switched off, so its silence now comes
  // from the master volume, which acts on top of the channels.
  sounds_->OnMasterVolumeChange(0.0f);
  EXPECT_EQ(ambience->OutputGain(), 0.0f);
}

}  // namespace
}  // namespace sound_test
