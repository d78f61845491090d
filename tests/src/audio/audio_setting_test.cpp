// The stored sound setting: its exact JSON, restarts and damaged values.

#include <nlohmann/json.hpp>

#include "sound_test_env.h"

namespace sound_test {
namespace {

// Compared as text, so the key order and the form 1.0 for a whole number are both part of the
// format.
constexpr const char* DEFAULT_JSON =
    R"({"sfxVolume":1.0,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true})";

TEST(AudioSettingJson, IsSixKeysInOrder) {
  EXPECT_EQ(AudioSetting().ToJson(), DEFAULT_JSON);

  AudioSetting changed;
  // 0.8f is about 0.800000012 as a double, so the plain 0.8 expected below also checks that
  // volumes are written in short form.
  changed.sfxVolume = 0.8f;
  changed.musicVolume = 0.0f;
  changed.ambVolume = 0.3f;
  changed.sfxEnabled = false;
  changed.ambEnabled = false;
  const std::string text = changed.ToJson();
  EXPECT_EQ(text,
            R"({"sfxVolume":0.8,"musicVolume":0.0,"ambVolume":0.3,"musicEnabled":true,"sfxEnabled":false,"ambEnabled":false})");
  std::vector<std::string> keys;
  // ordered_json keeps the keys as they stand in the text; plain json would sort them, putting
  // ambEnabled first and hiding a changed order.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text);
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"sfxVolume", "musicVolume", "ambVolume", "musicEnabled", "sfxEnabled",
                                             "ambEnabled"}));

  // The round trip must give equal values, with no loss from the short number form.
  AudioSetting back;
  std::string error;
  ASSERT_TRUE(AudioSetting::FromJson(text, back, error)) << error;
  EXPECT_EQ(back, changed);
}

TEST(AudioSettingJson, ReadsWhatItCanAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    AudioSetting expected;  // when ok
    const char* reason;     // when not
  };
  AudioSetting musicOff;
  musicOff.musicEnabled = false;
  // A volume of 7 is cut to 1 and one of -3 is raised to 0; ambVolume is not in that text and
  // keeps its default of 1.
  AudioSetting clamped;
  clamped.sfxVolume = 1.0f;
  clamped.musicVolume = 0.0f;
  const Case cases[] = {
      {R"({"musicEnabled":false})", true, musicOff, nullptr},                          // missing keys keep defaults
      {R"({"musicEnabled":false,"extra":[1,2],"sfxVolume":1})", true, musicOff, nullptr},  // unknown keys ignored
      {R"({"sfxVolume":7,"musicVolume":-3})", true, clamped, nullptr},                 // never louder than full
      {"", false, {}, "not valid JSON"},
      {R"({"sfxVolume":1.0,"musicVol)", false, {}, "not valid JSON"},
      {"[1,2,3]", false, {}, "not a JSON object"},
      {"null", false, {}, "not a JSON object"},
      {R"({"sfxVolume":"loud"})", false, {}, "sfxVolume is not a number"},
      {R"({"ambEnabled":1})", false, {}, "ambEnabled is not true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AudioSetting read;
    // In the accepted cases it has a second use: none of those texts names ambVolume, yet the
    // result must hold the default 1.0. A successful read therefore replaces the whole object and
    // does not merge into the old values.
    read.ambVolume = 0.25f;  // a failed read leaves this alone
    std::string error;
    EXPECT_EQ(AudioSetting::FromJson(c.text, read, error), c.ok);
    if (c.ok) {
      EXPECT_EQ(read, c.expected);
    } else {
      // The reason names the key at fault, so the exact text is compared.
      EXPECT_EQ(error, c.reason);
      EXPECT_EQ(read.ambVolume, 0.25f);
    }
  }
}

TEST_F(SoundSystemTest, FreshInstallStartsWithDefaultsAndStoresNothing) {
  platform::log::Capture log;
  ASSERT_NE(Boot(), nullptr);
  EXPECT_EQ(sounds_->GetSetting(), AudioSetting());
  // Starting up must not write the defaults; the key appears only with the first stored change.
  EXPECT_FALSE(OfflineData::ContainsKey(SoundSystem::SETTING_KEY));
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
  // A volume of 1.0 corresponds to 0 on the mixer, so defaults leave all four parameters at 0.
  for (const char* parameter : {SoundSystem::MASTER_VOLUME, SoundSystem::MUSIC_VOLUME, SoundSystem::SFX_VOLUME,
                                SoundSystem::AMB_VOLUME})
    EXPECT_EQ(Param(parameter), 0.0f) << parameter;
}

TEST_F(SoundSystemTest, ChangesAreStoredAtOnceAndRestoredAfterRestart) {
  ASSERT_NE(Boot(), nullptr);
  sounds_->OnEnableMusic(false);
  // The last argument asks for the change to be stored; the call with false further down is the
  // counterpart.
  sounds_->OnSFXVolumeChange(0.5f, true);
  sounds_->OnEnableAmb(false);
  // In the store before any trip to the background: a kill now loses nothing.
  const std::string expected =
      R"({"sfxVolume":0.5,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":false,"sfxEnabled":true,"ambEnabled":false})";
  EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY), expected);
  // The pause must leave the text as it is, since each change was already written when it was
  // made.
  world_->SendApplicationPause(true);
  EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY), expected);

  // Booting again plays the part of a restart: the new sound system has only the stored text to go
  // by.
  ASSERT_NE(Boot(), nullptr);
  EXPECT_FALSE(sounds_->IsMusicEnable());
  EXPECT_TRUE(sounds_->IsSFXEnable());
  EXPECT_FALSE(sounds_->IsAmbEnable());
  EXPECT_EQ(sounds_->GetSetting().sfxVolume, 0.5f);
  // Every restored switch is applied at start, the ambience one included.
  EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), SoundSystem::MIN_MIXER_VALUE);
  // The stored 0.5 becomes -40 on the mixer, where 1.0 would be 0.
  EXPECT_EQ(Param(SoundSystem::SFX_VOLUME), -40.0f);
  EXPECT_EQ(Param(SoundSystem::AMB_VOLUME), SoundSystem::MIN_MIXER_VALUE);

  // Unstored changes are not written.
  sounds_->LowerBGMVolume();
  sounds_->OnVolumeChangeByPercent(SoundType::SFX, 0.5f, false);
  world_->SendApplicationPause(true);
  EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY), expected);
}

TEST_F(SoundSystemTest, DamagedStoredSettingFallsBackToDefaults) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*store)();
  };
  // Damage at each level: text cut off in the middle, valid JSON of the wrong shape, a wrong type
  // in one field, and a stored value that is not a string at all.
  const Case cases[] = {
      {"not JSON", [] { OfflineData::SetString(SoundSystem::SETTING_KEY, "{\"sfxVolume\":0.5,\"musi"); }},
      {"not an object", [] { OfflineData::SetString(SoundSystem::SETTING_KEY, "[false,false]"); }},
      {"wrong type", [] { OfflineData::SetString(SoundSystem::SETTING_KEY, R"({"musicEnabled":"no"})"); }},
      {"an int under the key", [] { OfflineData::SetInt(SoundSystem::SETTING_KEY, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.store();
    // Started after the damaged value is stored, so the one warning counted below comes from the
    // boot.
    platform::log::Capture log;
    ASSERT_NE(Boot(), nullptr);
    EXPECT_EQ(sounds_->GetSetting(), AudioSetting());
    EXPECT_EQ(Param(SoundSystem::MUSIC_VOLUME), 0.0f);
    auto faults = log.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(faults.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
    // reason in the brackets open.
    EXPECT_EQ(faults[0].rfind("[SoundSystem]AUDIO_SETTING could not be read (", 0), 0u) << faults[0];
    // The next stored change replaces the damaged value with a sound one.
    sounds_->OnEnableMusic(false);
    AudioSetting stored;
    std::string error;
    EXPECT_TRUE(AudioSetting::FromJson(OfflineData::GetString(SoundSystem::SETTING_KEY), stored, error)) << error;
    EXPECT_FALSE(stored.musicEnabled);
  }
}

// The destroyed flag belongs to the registered instance. A second copy that goes away must leave
// it unset, or the running sound system would be taken for dead.
TEST_F(SoundSystemTest, OnlyTheRegisteredCopyMarksTheSoundSystemDestroyed) {
  ASSERT_NE(Boot(), nullptr);
  SoundSystem* first = sounds_;
  engine::Instantiate(engine::Resources::LoadPrefab("Audio/SoundSystem"));
  // The extra copy is gone after this step, which leaves the first one as the only object found.
  world_->Step(STEP);
  EXPECT_EQ(SoundSystem::Instance(), first);
  EXPECT_EQ(engine::FindObjectsOfType<SoundSystem>().size(), 1u);
  EXPECT_FALSE(SoundSystem::IsDestroy());

  // Now the registered copy itself goes, so the flag is set and Instance() becomes null.
  engine::Destroy(first->GetGameObject());
  world_->Step(STEP);
  EXPECT_TRUE(SoundSystem::IsDestroy());
  EXPECT_EQ(SoundSystem::Instance(), nullptr);

  // The next run's sound system starts out alive.
  ASSERT_NE(Boot(), nullptr);
  EXPECT_FALSE(SoundSystem::IsDestroy());
}

}  // namespace
}  // namespace sound_test

namespace sound_test {
namespace {

// Comfort options share the stored text of the sound settings, so saving one must not lose the
// other: the switched-off music has to survive SetComfort and the restart.
TEST_F(SoundSystemTest, ComfortOptionsAreStoredWithTheSoundSettingsAndRestored) {
  ASSERT_NE(Boot(), nullptr);
  sounds_->OnEnableMusic(false);
  ComfortSetting wanted;
  wanted.reducedMotion = wanted.colorBlind = true;
  wanted.tapDelayMs = 140;
  sounds_->SetComfort(wanted);
  // The options take effect at once, not only after the next start.
  EXPECT_EQ(Comfort::Current(), wanted);
  // As soon as one option differs from its default the whole comfort object is written, including
  // largerTexts, which is still false.
  EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY),
            R"({"sfxVolume":1.0,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":false,"sfxEnabled":true,"ambEnabled":true,)"
            R"("comfort":{"reducedMotion":true,"largerTexts":false,"colorBlind":true,"tapDelayMs":140}})");

  ASSERT_NE(Boot(), nullptr);
  EXPECT_EQ(sounds_->GetComfort(), wanted);
  EXPECT_EQ(Comfort::Current(), wanted);
  EXPECT_FALSE(sounds_->IsMusicEnable());

  // All back to the defaults: the stored text is the six sound keys again.
  sounds_->SetComfort(ComfortSetting());
  // The comfort key is left out entirely, while the music switch stays as it was set.
  EXPECT_EQ(OfflineData::GetString(SoundSystem::SETTING_KEY),
            R"({"sfxVolume":1.0,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":false,"sfxEnabled":true,"ambEnabled":true})");
}

TEST_F(SoundSystemTest, OlderOrDamagedComfortOptionsGiveTheDefaultsAndKeepTheSoundSettings) {
  struct Case {
    const char* name;
    const char* stored;
    // A missing comfort key is normal for an older record and gives no warning; an unreadable one
    // gives exactly one.
    int warnings;
  };
  // In the last case tapDelayMs is a valid 90, yet it is dropped along with the bad colorBlind:
  // the comfort options are read as a whole or not at all. The sound fields beside them are kept
  // each time.
  const Case cases[] = {
      {"a record from before the options", R"({"sfxVolume":0.5,"musicEnabled":false})", 0},
      {"not an object", R"({"sfxVolume":0.5,"musicEnabled":false,"comfort":[1,2]})", 1},
      {"a wrong type", R"({"sfxVolume":0.5,"musicEnabled":false,"comfort":{"colorBlind":"yes","tapDelayMs":90}})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfflineData::SetString(SoundSystem::SETTING_KEY, c.stored);
    platform::log::Capture log;
    ASSERT_NE(Boot(), nullptr);
    EXPECT_EQ(sounds_->GetComfort(), ComfortSetting());
    EXPECT_EQ(Comfort::Current(), ComfortSetting());
    EXPECT_EQ(sounds_->GetSetting().sfxVolume, 0.5f);
    EXPECT_FALSE(sounds_->IsMusicEnable());
    auto faults = log.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(faults.size(), static_cast<std::size_t>(c.warnings));
    // Without an expected warning the list is empty and has no first element to read.
    if (c.warnings) {
      EXPECT_EQ(faults[0].rfind("[SoundSystem]AUDIO_SETTING has comfort options that could not be read (", 0), 0u)
          << faults[0];
    }
  }
}

}  // namespace
}  // namespace sound_test
