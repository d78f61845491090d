/*
 * Checks the mixer by itself, without opening a device. Levels go in as decibels through named
 * parameters and come out as linear group gains, each the product of the levels from the group up
 * to the root. The remaining tests cover bad input: out-of-range levels, unknown names, NaN and
 * faulty layouts. There the log lines are counted along with the resulting values, so a repair has
 * to be both correct and reported.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/audio.h"
#include "platform/log/log.h"

namespace engine::audio {
namespace {

constexpr float NAN_DB = std::numeric_limits<float>::quiet_NaN();

TEST(Decibels, MapToLinearGain) {
  struct Case {
    float decibels;
    float gain;
  };
  // Gain is 10^(dB / 20), so -20 gives 0.1. The formula would give 0.0001 at -80, but from there
  // down the result is cut to zero; -79.9 checks the near side of that edge.
  const Case cases[] = {
      {0.0f, 1.0f},    {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {-40.0f, 0.01f},  {6.0206f, 2.0f},
      {-79.9f, 1.0116e-4f}, {-80.0f, 0.0f},  {-120.0f, 0.0f}, {NAN_DB, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decibels);
    // The tolerance scales with the expected gain, so the rows that expect 0 must match exactly.
    EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, c.gain * 1e-3f);
  }
}

TEST(Mixer, DefaultLayoutExposesFourParametersAtUnity) {
  Mixer mixer;
  EXPECT_EQ(mixer.RootGroup(), "Master");
  for (const char* parameter : {"MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"}) {
    SCOPED_TRACE(parameter);
    ASSERT_TRUE(mixer.GetFloat(parameter).has_value());
    EXPECT_EQ(*mixer.GetFloat(parameter), 0.0f);
  }
  for (const char* group : {"Music", "SFX", "Ambience"}) EXPECT_TRUE(mixer.HasGroup(group)) << group;
}

TEST(Mixer, GroupGainMultipliesAlongTheChain) {
  Mixer mixer({{{"Master", "", "MasterVolume"},
                {"Music", "Master", "MusicVolume"},
                {"Menu", "Music", "MenuVolume"},
                {"SFX", "Master", "SFXVolume"}}});
  mixer.SetFloat("MasterVolume", -6.0206f);
  mixer.SetFloat("MusicVolume", -6.0206f);
  mixer.SetFloat("MenuVolume", -20.0f);

  // Master 0.5, Music 0.5 * 0.5 = 0.25, Menu 0.25 * 0.1 = 0.025. SFX hangs directly below Master
  // and ignores the Music level.
  EXPECT_NEAR(mixer.GroupGain("Master"), 0.5f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain("Music"), 0.25f, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain("Menu"), 0.025f, 1e-5f);
  EXPECT_NEAR(mixer.GroupGain("SFX"), 0.5f, 1e-4f);

  // Silence anywhere above a group silences it, whatever the levels below.
  mixer.SetFloat("MusicVolume", SILENCE_DB);
  EXPECT_EQ(mixer.GroupGain("Menu"), 0.0f);
  EXPECT_NEAR(mixer.GroupGain("SFX"), 0.5f, 1e-4f);
}

TEST(Mixer, ClampsLevelsAndRejectsUnknownParameters) {
  platform::log::Capture log;
  Mixer mixer;
  // Clamping counts as success: the call returns true and logs no warning.
  EXPECT_TRUE(mixer.SetFloat("MusicVolume", -200.0f));
  EXPECT_EQ(*mixer.GetFloat("MusicVolume"), SILENCE_DB);
  EXPECT_TRUE(mixer.SetFloat("MusicVolume", 60.0f));
  EXPECT_EQ(*mixer.GetFloat("MusicVolume"), MAX_DB);
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());

  // Names are case-sensitive, and a rejected call leaves the stored level as it was. The failed
  // GetFloat adds no line, hence a count of 2 for the two unknown names set here.
  EXPECT_FALSE(mixer.SetFloat("musicvolume", -10.0f));
  EXPECT_FALSE(mixer.SetFloat("", -10.0f));
  EXPECT_FALSE(mixer.SetFloat("SFXVolume", NAN_DB));
  EXPECT_FALSE(mixer.GetFloat("VoiceVolume").has_value());
  EXPECT_EQ(*mixer.GetFloat("SFXVolume"), 0.0f);
  EXPECT_EQ(log.Count("Audio: unknown mixer parameter"), 2);
  EXPECT_EQ(log.Count("Audio: mixer parameter 'SFXVolume' cannot be set to NaN"), 1);
}

TEST(Mixer, UnknownGroupUsesTheRootGain) {
  Mixer mixer;
  mixer.SetFloat("MasterVolume", -20.0f);
  // Lowering Music as well shows that its level plays no part: the result stays 0.1 rather than
  // 0.01.
  mixer.SetFloat("MusicVolume", -20.0f);
  EXPECT_NEAR(mixer.GroupGain("Voices"), 0.1f, 1e-5f);
}

TEST(Mixer, RepairsAFaultyLayoutWithOneLinePerFault) {
  struct Case {
    const char* what;
    MixerLayout layout;
    const char* logged;
    const char* group;  // a group whose gain shows the repair
    float gain;
  };
  // The last field of each group is its starting level, chosen so that a wrong repair gives
  // another gain. Honouring the later parent would yield 0.1 * 0.1 = 0.01, and letting the second
  // SFX win would yield 1.
  const Case cases[] = {
      {"unknown parent",
       {{{"Master", "", "MasterVolume", -20.0f}, {"Music", "Bus", "MusicVolume", 0.0f}}},
       "Audio: mixer group 'Music' has unknown parent 'Bus'; attached to 'Master'",
       "Music",
       0.1f},
      {"parent declared later",
       {{{"Master", "", "", -20.0f}, {"Music", "Ambience", "", 0.0f}, {"Ambience", "Master", "", -20.0f}}},
       "Audio: mixer group 'Music' has unknown parent 'Ambience'",
       "Music",
       0.1f},
      {"repeated group",
       {{{"Master", "", "", 0.0f}, {"SFX", "Master", "", -20.0f}, {"SFX", "Master", "", 0.0f}}},
       "Audio: mixer group 'SFX' is declared twice",
       "SFX",
       0.1f},
      {"group without a name",
       {{{"Master", "", "", -20.0f}, {"", "Master", "", 0.0f}}},
       "Audio: a mixer group has no name",
       "Master",
       0.1f},
      {"empty layout", {}, "Audio: the mixer layout has no usable group; using the default", "Music", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must exist before the mixer, whose constructor logs the faults.
    platform::log::Capture log;
    Mixer mixer(c.layout);
    EXPECT_EQ(log.Count("Audio: "), 1);
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_NEAR(mixer.GroupGain(c.group), c.gain, 1e-5f);
  }
}

TEST(Mixer, RepeatedParameterKeepsTheFirstOwner) {
  platform::log::Capture log;
  Mixer mixer({{{"Master", "", "Volume"}, {"Music", "Master", "Volume"}}});
  mixer.SetFloat("Volume", -20.0f);
  EXPECT_NEAR(mixer.GroupGain("Master"), 0.1f, 1e-5f);
  // If Music answered to the parameter too, its gain would be 0.1 * 0.1 = 0.01.
  EXPECT_NEAR(mixer.GroupGain("Music"), 0.1f, 1e-5f);  // only through its parent
  EXPECT_EQ(log.Count("Audio: mixer parameter 'Volume' of group 'Music' is already used"), 1);
}

}  // namespace
}  // namespace engine::audio
