/*
 * Checks the audio components of the engine from the outside: clip assets, sources on game objects
 * and the mixer asset. A fixture writes its own sounds and mixer layout to a content folder and
 * then creates a world on it. The tests load assets by path, change fields or call the source,
 * step the world and read the result from the source or from the device below it. Sounds advance
 * with the world's frames on the headless backend, so their ends can be checked to the frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "fixtures.h"
#include "platform/log/log.h"

namespace engine {
namespace {

// Frames of 1/16 s add up without rounding (and stay under the world's 0.1 s
// cap on a frame); the tone lasts eight of them, the blip four.
constexpr double STEP = 0.0625;
// 11025 frames at 22050 per second are 0.5 s, exactly eight steps of 0.0625 s.
const audio_test::WaveShape HALF_SECOND_WAVE{22050, 1, 16, false, 11025};
// 5512 frames fall just short of 0.25 s, so the blip is over by the end of its fourth step.
const audio_test::WaveShape QUARTER_SECOND_WAVE{22050, 1, 16, false, 5512};

// The Music level of -6.0206 dB is a gain of one half, since 10^(-6.0206 / 20) = 0.5. Music and
// SFX are children of Master, so its gain multiplies theirs.
constexpr const char* MIXER_JSON = R"({
  "type": "AudioMixer",
  "groups": [
    {"name": "Master", "parameter": "MasterVolume"},
    {"name": "Music", "parent": "Master", "parameter": "MusicVolume", "decibels": -6.0206},
    {"name": "SFX", "parent": "Master", "parameter": "SFXVolume"}
  ]
})";

// A packaged-assets folder of its own with two tones and a mixer, and a world.
class AudioComponents : public ::testing::Test {
 protected:
  // The files are written before the world that will look for them is created.
  AudioComponents() {
    WriteBytes("sounds/tone.wav", audio_test::Wave(HALF_SECOND_WAVE));
    WriteBytes("sounds/blip.wav", audio_test::Wave(QUARTER_SECOND_WAVE));
    WriteText("resources/Audio/Mixer.json", MIXER_JSON);
    world_ = std::make_unique<World>();
  }
  ~AudioComponents() override {
    // The world and the assets it loaded go first, while the content folder still exists.
    world_.reset();
  }

  // The length is passed explicitly, so zero bytes in the sound data do not end the text early.
  void WriteBytes(const std::string& relative, const audio_test::Bytes& bytes) {
    content_.Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  void WriteText(const std::string& relative, const std::string& text) {
    WriteBytes(relative, audio_test::Bytes(text.begin(), text.end()));
  }

  AudioClip* Clip(const std::string& path) { return world_->Assets().Load<AudioClip>(path); }
  // The object name Player appears in the log lines that tests below compare, so changing it here
  // breaks them.
  AudioSource* MakeSource(const std::string& clipPath = "sounds/tone") {
    auto* source = GameObject::Create("Player")->AddComponent<AudioSource>();
    source->clip = Clip(clipPath);
    return source;
  }
  audio::AudioDevice& Device() { return world_->GetSystem<AudioSystem>().Device(); }

  testsupport::ContentFolder content_;
  std::unique_ptr<World> world_;
};

TEST_F(AudioComponents, TestsRunOnTheHeadlessBackend) {
  EXPECT_EQ(Device().GetBackend(), audio::Backend::Headless);
}

TEST_F(AudioComponents, ConfiguredBackendOpensTheSoundCard) {
  // The dummy driver lets SDL open without real hardware. The last argument of 0 keeps a driver
  // already chosen in the environment. It has to be set before the device is opened below.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  AudioSystem::Configure(audio::Backend::Sdl);
  AudioSource* source = MakeSource();  // the first clip opens the device
  // A change once the device is open waits for the next world, and says so once.
  AudioSystem::Configure(audio::Backend::Headless);
  // The capture begins before the device is next asked for, which is when the line is logged.
  // Asking twice shows that it is not repeated.
  platform::log::Capture log;
  ASSERT_EQ(Device().GetBackend(), audio::Backend::Sdl);
  Device();
  EXPECT_EQ(log.Count("Audio: the backend was changed after this world opened its sound device"), 1);

  // The bound is a little below 0.5 s because resampling to the rate of the device may shift the
  // length slightly.
  EXPECT_GT(source->clip->Length(), 0.49f);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  source->GetGameObject()->SetActive(false);
  EXPECT_EQ(Device().PlayingVoiceCount(), 0);
}

TEST_F(AudioComponents, ClipPathsFindTheirFileOrGiveASilentClip) {
  struct Case {
    const char* path;
    float seconds;           // 0: an empty clip
    const char* logFragment;  // expected error line, or null for none
  };
  // A path may leave out its extension, as the first row does. The fourth row would lead back to
  // an existing file, yet a path with a parent step in it is refused just like an absolute one.
  const Case cases[] = {
      {"sounds/tone", 0.5f, nullptr},
      {"sounds/blip.wav", 0.25f, nullptr},
      {"sounds/missing", 0.0f, "Audio: no sound file for \"sounds/missing\""},
      {"sounds/../sounds/tone", 0.0f, "outside the packaged assets"},
      {"/etc/passwd", 0.0f, "outside the packaged assets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    platform::log::Capture log;
    AudioClip* clip = Clip(c.path);
    ASSERT_NE(clip, nullptr);  // content naming a bad sound still loads
    EXPECT_NEAR(clip->Length(), c.seconds, 1e-3f);
    EXPECT_EQ(clip->IsEmpty(), c.seconds == 0.0f);
    auto faults = log.AtLeast(platform::log::Level::Warning);
    if (c.logFragment) {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_NE(faults[0].find(c.logFragment), std::string::npos) << faults[0];
    } else {
      EXPECT_TRUE(faults.empty());
    }
  }
  // Each path is loaded once per world: asking again says nothing more.
  platform::log::Capture again;
  // The loop has asked for this path before, so even the first of these two calls has to be
  // answered without a new search or log line. A failed load is therefore remembered as well.
  EXPECT_EQ(Clip("sounds/missing"), Clip("sounds/missing"));
  EXPECT_TRUE(again.Lines().empty());
}

TEST_F(AudioComponents, SourcePlaysUntilItsClipRunsOut) {
  AudioSource* source = MakeSource();
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  // After seven steps 0.4375 s have been played and the tone still sounds. The eighth brings it to
  // 0.5 s, where the source stops and its time returns to 0.
  for (int frame = 1; frame < 8; ++frame) {
    world_->Step(STEP);
    EXPECT_TRUE(source->IsPlaying()) << frame;
    EXPECT_FLOAT_EQ(source->GetTime(), static_cast<float>(frame * STEP));
  }
  world_->Step(STEP);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->GetTime(), 0.0f);

  // A looping source keeps going, and Play restarts it from the beginning.
  source->loop = true;
  source->Play();
  // Forty steps are 2.5 s, five passes of the tone.
  world_->Run(40, STEP);
  EXPECT_TRUE(source->IsPlaying());
  source->Play();
  EXPECT_EQ(source->GetTime(), 0.0f);
}

TEST_F(AudioComponents, SourceWithoutAUsableClipPlaysNothing) {
  // Two different cases: no clip at all, and a clip object that exists but is empty because its
  // file was not found.
  AudioSource* none = MakeSource();
  none->clip = nullptr;
  AudioSource* missing = MakeSource("sounds/missing");
  none->Play();
  missing->Play();
  EXPECT_FALSE(none->IsPlaying());
  EXPECT_FALSE(missing->IsPlaying());
  EXPECT_EQ(Device().PlayingVoiceCount(), 0);
}

TEST_F(AudioComponents, PlayOneShotOverlapsWithoutInterrupting) {
  AudioSource* source = MakeSource();
  source->loop = true;
  source->Play();
  world_->Step(STEP);
  source->PlayOneShot(Clip("sounds/blip"), 0.5f);
  source->PlayOneShot(Clip("sounds/blip"));
  // The looping clip and two one-shots have a voice of their own, which makes three.
  EXPECT_EQ(Device().PlayingVoiceCount(), 3);
  EXPECT_FLOAT_EQ(source->GetTime(), static_cast<float>(STEP));  // the clip was not restarted

  world_->Run(4, STEP);  // the blips (0.25 s) are over, the loop plays on
  EXPECT_EQ(Device().PlayingVoiceCount(), 1);
  EXPECT_TRUE(source->IsPlaying());

  // With the clip stopped, a one-shot alone makes the source read as playing,
  // and it reuses a finished one-shot voice.
  source->Stop();
  source->PlayOneShot(Clip("sounds/blip"));
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Device().PlayingVoiceCount(), 1);
  // The blip ends within four steps, and with the clip stopped before it nothing is left to make
  // the source read as playing.
  world_->Run(4, STEP);
  EXPECT_FALSE(source->IsPlaying());

  platform::log::Capture log;
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("Audio: PlayOneShot on Player was given no clip"));
}

TEST_F(AudioComponents, DisablingOrDestroyingStopsEverySound) {
  struct Case {
    const char* name;
    void (*end)(AudioSource*);
  };
  const Case cases[] = {
      {"object deactivated", [](AudioSource* s) { s->GetGameObject()->SetActive(false); }},
      {"parent deactivated", [](AudioSource* s) { s->GetTransform()->GetParent()->GetGameObject()->SetActive(false); }},
      {"component disabled", [](AudioSource* s) { s->SetEnabled(false); }},
      {"object destroyed", [](AudioSource* s) { Destroy(s->GetGameObject()); }},
      {"component destroyed", [](AudioSource* s) { Destroy(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = GameObject::Create("Parent");
    AudioSource* source = MakeSource();
    source->GetTransform()->SetParent(parent->GetTransform(), false);
    // The tone loops and the blip outlasts one step, so neither can end by itself before the count
    // is taken. A count of zero must come from the action under test.
    source->loop = true;
    source->Play();
    source->PlayOneShot(Clip("sounds/blip"));
    ASSERT_EQ(Device().PlayingVoiceCount(), 2);
    c.end(source);
    // The count is read one frame later, which leaves room for a destruction that is carried out
    // during the frame.
    world_->Step(STEP);
    EXPECT_EQ(Device().PlayingVoiceCount(), 0);
    // The cases share one world, so the parent is removed and a frame is run before the next case
    // builds its own objects.
    Destroy(parent);
    world_->Step(STEP);
  }
}

TEST_F(AudioComponents, DisabledSourceRefusesToPlay) {
  AudioSource* source = MakeSource();
  source->SetEnabled(false);
  platform::log::Capture log;
  source->Play();
  source->PlayOneShot(Clip("sounds/blip"));
  EXPECT_FALSE(source->IsPlaying());
  // One line for Play and one for PlayOneShot: this message is repeated on each refusal, unlike
  // the one for a missing file.
  EXPECT_EQ(log.Count("Audio: cannot play the disabled audio source on Player"), 2);
}

TEST_F(AudioComponents, PlayOnAwakeStartsWhenEnabled) {
  // Both sources sit on the same object, so the result shows that playOnAwake is decided for each
  // component by itself.
  WriteText("resources/Audio/Jingle.json", R"({"name": "Jingle", "components": [
    {"type": "AudioSource", "clip": "sounds/tone", "playOnAwake": true, "loop": true},
    {"type": "AudioSource", "clip": "sounds/tone", "playOnAwake": false}
  ]})");
  GameObject* jingle = Instantiate(Resources::LoadPrefab("Audio/Jingle"));
  ASSERT_NE(jingle, nullptr);
  auto sources = jingle->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_TRUE(sources[0]->IsPlaying());
  EXPECT_FALSE(sources[1]->IsPlaying());

  jingle->SetActive(false);
  EXPECT_FALSE(sources[0]->IsPlaying());
  // Activating the object again counts as a new start for the first source, while the second stays
  // silent because nobody called Play on it.
  jingle->SetActive(true);
  EXPECT_TRUE(sources[0]->IsPlaying());
  EXPECT_FALSE(sources[1]->IsPlaying());
}

TEST_F(AudioComponents, PauseHoldsThePlaceAndUnPauseGoesOn) {
  AudioSource* source = MakeSource();
  source->Play();
  world_->Step(STEP);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  // Ten paused steps are longer than the whole tone, so a clock that kept running would have ended
  // it.
  world_->Run(10, STEP);
  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->GetTime(), static_cast<float>(STEP));
  // One step before the pause and six after it make seven of eight, so the tone is still playing
  // and ends with the next one.
  world_->Run(6, STEP);
  EXPECT_TRUE(source->IsPlaying());
  world_->Step(STEP);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioComponents, MixerAssetConfiguresTheDeviceMixer) {
  AudioMixer* mixer = world_->Assets().Load<AudioMixer>("Audio/Mixer");
  ASSERT_NE(mixer, nullptr);
  EXPECT_TRUE(mixer->HasGroup("Music"));
  EXPECT_FALSE(mixer->HasGroup("Ambience"));  // this layout has none
  // The fallback of 99 makes a missing parameter fail the comparison instead of reading an empty
  // optional.
  EXPECT_NEAR(mixer->GetFloat("MusicVolume").value_or(99), -6.0206f, 1e-4f);
  EXPECT_EQ(mixer->GetFloat("MasterVolume"), 0.0f);
  EXPECT_EQ(mixer->GetFloat("AmbienceVolume"), std::nullopt);

  // Parameters set through the asset are what the device's mixer holds,
  // clamped to silence below -80 dB.
  struct Case {
    float set;
    float read;
  };
  for (Case c : {Case{-40.0f, -40.0f}, Case{-80.0f, -80.0f}, Case{-200.0f, -80.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(c.set);
    // A value that has to be clamped still counts as accepted: setting -200 returns true and reads
    // back as -80.
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", c.set));
    EXPECT_EQ(mixer->GetFloat("SFXVolume"), c.read);
    EXPECT_EQ(Device().GetMixer().GetFloat("SFXVolume"), c.read);
  }

  platform::log::Capture log;
  EXPECT_FALSE(mixer->SetFloat("LoudnessVolume", 0.0f));
  EXPECT_TRUE(log.Contains("Audio: unknown mixer parameter 'LoudnessVolume'"));
}

TEST_F(AudioComponents, SourceFollowsItsGroupAndItsFields) {
  AudioMixer* mixer = world_->Assets().Load<AudioMixer>("Audio/Mixer");
  ASSERT_NE(mixer, nullptr);
  AudioSource* source = MakeSource();
  source->outputAudioMixerGroup = "Music";
  source->loop = true;
  source->Play();
  EXPECT_NEAR(source->OutputGain(), 0.5f, 1e-3f);  // Music starts at -6 dB

  mixer->SetFloat("MusicVolume", -80.0f);
  // The world is not stepped after these mixer changes, so they act on a playing sound at once. At
  // -80 dB the gain is exactly 0, not the 0.0001 that the formula would give.
  EXPECT_EQ(source->OutputGain(), 0.0f);
  mixer->SetFloat("MusicVolume", 0.0f);
  mixer->SetFloat("MasterVolume", -20.0f);
  // Music is at 0 dB and Master at -20 dB, so the gain is 1 times 0.1.
  EXPECT_NEAR(source->OutputGain(), 0.1f, 1e-4f);

  // Field writes are heard from the next frame.
  source->volume = 0.5f;
  world_->Step(STEP);
  // The volume of the source multiplies the gain of its group: 0.5 times 0.1 is 0.05.
  EXPECT_NEAR(source->OutputGain(), 0.05f, 1e-4f);
  source->mute = true;
  world_->Step(STEP);
  EXPECT_EQ(source->OutputGain(), 0.0f);
  EXPECT_TRUE(source->IsPlaying());  // muted, not stopped
  source->mute = false;
  // The group is a field like the others, so a sound can move to another group while it plays.
  source->outputAudioMixerGroup = "SFX";
  world_->Step(STEP);
  EXPECT_NEAR(source->OutputGain(), 0.05f, 1e-4f);  // SFX at 0 dB, master at -20 dB
}

TEST_F(AudioComponents, BrokenMixerAssetKeepsTheDefaultMixer) {
  // The group name is a number instead of a string, which makes the asset unreadable.
  WriteText("resources/Audio/Broken.json", R"({"type": "AudioMixer", "groups": [{"name": 7}]})");
  platform::log::Capture log;
  // Unlike a clip, which loads as an empty one, a broken mixer gives a null pointer.
  EXPECT_EQ(world_->Assets().Load<AudioMixer>("Audio/Broken"), nullptr);
  EXPECT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 1u);
  EXPECT_TRUE(log.Contains("Audio/Broken"));
  // AmbienceVolume is missing from the layout of this fixture, so finding it at 0 dB shows that
  // the device still has its default mixer.
  for (const char* parameter : {"MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"})
    EXPECT_EQ(Device().GetMixer().GetFloat(parameter), 0.0f) << parameter;
}

}  // namespace
}  // namespace engine
