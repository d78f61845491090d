/*
 * Exercises voices, clips and devices together. The headless tests drive time by hand through
 * Update, so positions can be compared exactly. The parameterised tests run the same checks on the
 * headless and SDL backends, with looping voices because SDL plays in real time. The last group
 * covers what SDL adds: one-shots ending by themselves, streaming, channel growth, foreign clips
 * and the fallback to headless. Tests that need SDL first assert the backend they got, since a
 * failed open yields a headless device instead of an error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio.h"
#include "fixtures.h"
#include "platform/log/log.h"

namespace engine::audio {
namespace {

// 0.5 s exactly, and frame steps of 0.125 s add up without rounding.
constexpr float HALF_SECOND = 0.5f;
constexpr float STEP = 0.125f;
// 11025 frames at 22050 Hz last exactly 0.5 s, or four steps.
const audio_test::WaveShape HALF_SECOND_WAVE{22050, 1, 16, false, 11025};

// The device is declared before the clip because the clip's initialiser loads through it; swapping
// the two would use a device not yet constructed.
class HeadlessVoice : public ::testing::Test {
 protected:
  AudioDevice device{{.backend = Backend::Headless}};
  Clip clip = device.LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "tone");
};

TEST_F(HeadlessVoice, PlaysUntilItsClipRunsOut) {
  Voice voice(device);
  voice.SetClip(clip);
  voice.Play();
  // Three steps reach 0.375 s with the voice still playing. The fourth lands exactly on 0.5 s,
  // which already counts as the end and puts the position back to zero.
  for (int frame = 1; frame < 4; ++frame) {
    device.Update(STEP);
    EXPECT_TRUE(voice.IsPlaying()) << frame;
    EXPECT_FLOAT_EQ(voice.Time(), frame * STEP);
  }
  device.Update(STEP);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);
  EXPECT_EQ(device.PlayingVoiceCount(), 0);
}

TEST_F(HeadlessVoice, LoopingVoiceNeverFinishes) {
  Voice voice(device);
  voice.SetClip(clip);
  voice.SetLoop(true);
  voice.Play();
  // 200 frames of 0.2 s make 40 s, about 80 rounds of the clip, and the reported time has to stay
  // inside one round throughout.
  for (int frame = 0; frame < 200; ++frame) {
    device.Update(0.2f);
    ASSERT_TRUE(voice.IsPlaying()) << frame;
    ASSERT_LT(voice.Time(), HALF_SECOND);
  }
  // One long frame, as after a stall, wraps rather than ends.
  device.Update(7.3f);
  EXPECT_TRUE(voice.IsPlaying());
}

TEST_F(HeadlessVoice, LoopFlagAppliesAtTheNextPlay) {
  Voice voice(device);
  voice.SetClip(clip);
  voice.Play();
  // Play takes the loop flag as it stands at that moment. Setting it afterwards leaves the running
  // playback a one-shot, which ends at 0.5 s; the second Play picks it up.
  voice.SetLoop(true);
  device.Update(HALF_SECOND);
  EXPECT_FALSE(voice.IsPlaying());
  voice.Play();
  device.Update(HALF_SECOND);
  EXPECT_TRUE(voice.IsPlaying());
}

TEST_F(HeadlessVoice, PauseHoldsThePlace) {
  Voice voice(device);
  voice.SetClip(clip);
  voice.Play();
  device.Update(STEP);
  voice.Pause();
  // Far longer than the clip, so a pause that let time run on would end the voice or move it from
  // 0.125 s.
  device.Update(10.0f);
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_TRUE(voice.IsPaused());
  EXPECT_EQ(voice.Time(), STEP);

  voice.UnPause();
  EXPECT_TRUE(voice.IsPlaying());
  // 0.125 s played before the pause plus 0.25 s here make 0.375 s; the last step then reaches the
  // end.
  device.Update(HALF_SECOND - 2 * STEP);
  EXPECT_TRUE(voice.IsPlaying());
  device.Update(STEP);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST_F(HeadlessVoice, PlayRestartsFromTheBeginning) {
  Voice voice(device);
  voice.SetClip(clip);
  voice.Play();
  device.Update(3 * STEP);
  voice.Play();
  EXPECT_EQ(voice.Time(), 0.0f);
  // Without the restart the two stretches would add up to 0.75 s and the voice would have ended.
  device.Update(3 * STEP);
  EXPECT_TRUE(voice.IsPlaying());
}

TEST_F(HeadlessVoice, ChangingTheClipStops) {
  Clip other = device.LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "other");
  Voice voice(device);
  voice.SetClip(clip);
  voice.Play();
  voice.SetClip(clip);  // the same clip leaves it alone
  EXPECT_TRUE(voice.IsPlaying());
  voice.SetClip(other);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST_F(HeadlessVoice, VoicesPlayIndependently) {
  Voice first(device), second(device), third(device);
  for (Voice* v : {&first, &second, &third}) v->SetClip(clip);
  first.Play();
  // The first voice gets a head start of 0.25 s. The next update brings it to 0.5 s and ends it,
  // while the other two stand at 0.25 s.
  device.Update(2 * STEP);
  second.Play();
  third.Play();
  EXPECT_EQ(device.PlayingVoiceCount(), 3);
  device.Update(2 * STEP);
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_EQ(device.PlayingVoiceCount(), 2);
}

TEST_F(HeadlessVoice, DefaultVoiceUsesTheCurrentDevice) {
  // Built without a device argument, the voice attaches to the fixture's device, which is the
  // current one while it lives.
  Voice voice;
  voice.SetClip(clip);
  voice.Play();
  EXPECT_TRUE(voice.IsPlaying());
  device.Update(HALF_SECOND);
  EXPECT_FALSE(voice.IsPlaying());
}

TEST(VoiceWithoutDevice, PlaysNothing) {
  // Holds only if no device from an earlier test is still alive, so devices must not outlive their
  // tests.
  ASSERT_EQ(AudioDevice::Current(), nullptr);
  Voice voice;
  voice.Play();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.OutputGain(), 0.0f);
}

// Runs each test once per backend. The device is opened in SetUp and held by pointer, so a test
// can destroy it early while its voices and the clip live on.
class BothBackends : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    device = audio_test::OpenDevice(GetParam());
    // Opening SDL can fall back to headless. Without this check the SDL runs could pass without
    // touching SDL.
    ASSERT_EQ(device->GetBackend(), GetParam());
    clip = device->LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "tone");
  }
  // Looping, so that real-time playback on the SDL backend cannot end mid-test.
  void Start(Voice& voice, std::string_view group, float volume = 1.0f) {
    voice.SetClip(clip);
    // Has to come before Play, which is where the loop flag is read.
    voice.SetLoop(true);
    voice.SetOutputGroup(group);
    voice.SetVolume(volume);
    voice.Play();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(voice.IsPlaying());
  }
  std::unique_ptr<AudioDevice> device;
  Clip clip;
};

// The SDL channel volume has 128 steps.
constexpr float GAIN_STEP = 1.0f / 128.0f;

TEST_P(BothBackends, StopEndsPlaybackAtOnce) {
  Voice voice(*device);
  Start(voice, "SFX");
  device->Update(STEP);
  voice.Stop();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(voice.Time(), 0.0f);
  // A stopped voice reports zero output, whatever volume it was given.
  EXPECT_EQ(voice.OutputGain(), 0.0f);
  EXPECT_EQ(device->PlayingVoiceCount(), 0);
}

TEST_P(BothBackends, PauseAndUnPause) {
  Voice voice(*device);
  Start(voice, "Music");
  voice.Pause();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_TRUE(voice.IsPaused());
  voice.UnPause();
  EXPECT_TRUE(voice.IsPlaying());
  EXPECT_FALSE(voice.IsPaused());
}

TEST_P(BothBackends, ParameterChangesReachPlayingVoices) {
  Voice music(*device), effect(*device);
  Start(music, "Music", 0.5f);
  Start(effect, "SFX");
  EXPECT_NEAR(music.OutputGain(), 0.5f, GAIN_STEP);
  EXPECT_NEAR(effect.OutputGain(), 1.0f, GAIN_STEP);

  Mixer& mixer = device->GetMixer();
  mixer.SetFloat("MusicVolume", -6.0206f);
  // Volume 0.5 times group gain 0.5. No Update runs in between, so a parameter change has to reach
  // voices that are already playing by itself.
  EXPECT_NEAR(music.OutputGain(), 0.25f, GAIN_STEP);
  EXPECT_NEAR(effect.OutputGain(), 1.0f, GAIN_STEP);

  mixer.SetFloat("MasterVolume", SILENCE_DB);
  EXPECT_EQ(music.OutputGain(), 0.0f);
  EXPECT_EQ(effect.OutputGain(), 0.0f);
  EXPECT_TRUE(music.IsPlaying());  // silent, not stopped

  // Music is still at -6.0206 dB, so with both voices at full volume and routed through it, each
  // gives 0.5. The effect changes its group while it plays.
  mixer.SetFloat("MasterVolume", 0.0f);
  music.SetVolume(1.0f);
  effect.SetOutputGroup("Music");
  EXPECT_NEAR(music.OutputGain(), 0.5f, GAIN_STEP);
  EXPECT_NEAR(effect.OutputGain(), 0.5f, GAIN_STEP);
}

TEST_P(BothBackends, GainAboveUnityIsCapped) {
  // 12 dB is a factor of about 3.98; halved by the voice volume it is still above 1, so the cap
  // decides the result.
  device->GetMixer().SetFloat("SFXVolume", 12.0f);
  Voice voice(*device);
  Start(voice, "SFX", 0.5f);
  EXPECT_NEAR(voice.OutputGain(), 1.0f, GAIN_STEP);
}

TEST_P(BothBackends, UnknownGroupPlaysThroughTheRootAndWarnsOnce) {
  platform::log::Capture log;
  device->GetMixer().SetFloat("MasterVolume", -6.0206f);
  Voice voice(*device);
  Start(voice, "Voices");
  // Start has already played the voice once; this second Play would add another warning if each
  // one logged.
  voice.Play();
  EXPECT_NEAR(voice.OutputGain(), 0.5f, GAIN_STEP);
  EXPECT_EQ(log.Count("Audio: unknown mixer group 'Voices'; playing through 'Master'"), 1);
}

TEST_P(BothBackends, VoiceOutlivingItsDeviceReadsStopped) {
  auto voice = std::make_unique<Voice>(*device);
  Start(*voice, "SFX");
  // The voice keeps existing without its device. From here on it must read as stopped, and playing
  // or destroying it must do no harm.
  device.reset();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->OutputGain(), 0.0f);
  EXPECT_FLOAT_EQ(clip.Length(), HALF_SECOND);  // the clip lives on with its last owner
  voice->Play();
  EXPECT_FALSE(voice->IsPlaying());
  voice.reset();
}

// The name generator makes the backend part of each test name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Backends, BothBackends, ::testing::Values(Backend::Headless, Backend::Sdl),
                         [](const auto& info) { return audio_test::BackendName(info.param); });

TEST(SdlVoice, OneShotEndsWhileLoopKeepsPlaying) {
  auto device = audio_test::OpenDevice(Backend::Sdl);
  ASSERT_EQ(device->GetBackend(), Backend::Sdl);
  Clip blip = device->LoadClipFromMemory(audio_test::Wave({44100, 1, 16, false, 1764}), "blip");  // 40 ms
  Voice once(*device), looping(*device);
  once.SetClip(blip);
  looping.SetClip(blip);
  looping.SetLoop(true);
  once.Play();
  looping.Play();
  // The dummy driver consumes samples in real time: the one wait of this suite.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The deadline keeps a stalled driver from hanging the run: after 3 s the loop gives up and the
  // check below fails instead.
  while (once.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->Update(0.005f);
  }
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(looping.IsPlaying());
  device->Update(0.005f);
  EXPECT_EQ(device->PlayingVoiceCount(), 1);
}

TEST(SdlVoice, LongClipsStreamFromTheirFileOneAtATime) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Built directly rather than through OpenDevice, which has no argument for the streaming
  // threshold; the driver variable is therefore set here too. At 0.03 s the 40 ms clips are long
  // enough to stream and the 10 ms one is not.
  AudioDevice device({.backend = Backend::Sdl, .streamFromSeconds = 0.03f});
  ASSERT_EQ(device.GetBackend(), Backend::Sdl);
  audio_test::TempFolder folder;
  const audio_test::WaveShape forty{44100, 1, 16, false, 1764}, ten{44100, 1, 16, false, 441};
  const Clip music = device.LoadClip(audio_test::WriteFile(folder, "music.wav", audio_test::Wave(forty)));
  const Clip other = device.LoadClip(audio_test::WriteFile(folder, "other.wav", audio_test::Wave(forty)));
  const Clip blip = device.LoadClip(audio_test::WriteFile(folder, "blip.wav", audio_test::Wave(ten)));

  Voice streamed(device), second(device), effect(device);
  streamed.SetClip(music);
  streamed.SetVolume(0.5f);
  streamed.Play();
  EXPECT_TRUE(streamed.IsPlaying());
  // Streaming shows itself by what did not happen: the clip plays although its samples were never
  // decoded into memory.
  EXPECT_FALSE(music.IsDecoded()) << "streamed from its file";
  EXPECT_NEAR(streamed.OutputGain(), 0.5f, 0.01f);
  // The stream is taken: another long clip is decoded and plays beside it.
  second.SetClip(other);
  second.Play();
  effect.SetClip(blip);
  effect.Play();
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_TRUE(other.IsDecoded());
  EXPECT_TRUE(blip.IsDecoded());
  EXPECT_TRUE(streamed.IsPlaying());

  // The dummy driver plays in real time: the stream runs out within moments.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (streamed.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.Update(0.005f);
  }
  EXPECT_FALSE(streamed.IsPlaying());
  // The stream has run out by now, so this also checks that it can be started again. Looping keeps
  // the short clip from ending before the checks.
  streamed.SetLoop(true);
  streamed.Play();
  EXPECT_TRUE(streamed.IsPlaying()) << "played again from the start";
  streamed.Stop();
  EXPECT_FALSE(streamed.IsPlaying());
  EXPECT_EQ(streamed.OutputGain(), 0.0f);
}

TEST(SdlVoice, ChannelsGrowWhenAllAreBusy) {
  // Two channels for five voices force the device to grow while earlier voices are playing, and
  // none of those may be cut off.
  auto device = audio_test::OpenDevice(Backend::Sdl, 2);
  ASSERT_EQ(device->GetBackend(), Backend::Sdl);
  Clip clip = device->LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "tone");
  std::vector<std::unique_ptr<Voice>> voices;
  for (int i = 0; i < 5; ++i) {
    voices.push_back(std::make_unique<Voice>(*device));
    voices.back()->SetClip(clip);
    voices.back()->SetLoop(true);
    voices.back()->Play();
  }
  EXPECT_GE(device->ChannelCount(), 5);
  EXPECT_EQ(device->PlayingVoiceCount(), 5);
  // Stopping one frees its channel for the next voice rather than growing again.
  int channels = device->ChannelCount();
  voices[0]->Stop();
  Voice extra(*device);
  extra.SetClip(clip);
  extra.SetLoop(true);
  extra.Play();
  EXPECT_EQ(device->ChannelCount(), channels);
  EXPECT_EQ(device->PlayingVoiceCount(), 5);
}

TEST(SdlVoice, ClipFromAnotherDeviceIsNotPlayed) {
  AudioDevice headless({.backend = Backend::Headless});
  // Loaded by a headless device, so the SDL device has to refuse it: Play logs the clip's name and
  // leaves the voice stopped.
  Clip foreign = headless.LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "foreign");
  auto device = audio_test::OpenDevice(Backend::Sdl);
  ASSERT_EQ(device->GetBackend(), Backend::Sdl);
  platform::log::Capture log;
  Voice voice(*device);
  voice.SetClip(foreign);
  voice.Play();
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(log.Count("Audio: clip foreign was not loaded by the open sound device"), 1);
}

TEST(DeviceFallback, RunsHeadlessWhenTheCardCannotBeOpened) {
  auto first = audio_test::OpenDevice(Backend::Sdl);
  ASSERT_EQ(first->GetBackend(), Backend::Sdl);
  platform::log::Capture log;
  // The first device still holds SDL, so this open fails and a working headless device comes back
  // in its place.
  auto second = audio_test::OpenDevice(Backend::Sdl);
  EXPECT_EQ(second->GetBackend(), Backend::Headless);
  EXPECT_EQ(log.Count("Audio: cannot open the sound device (another audio device already owns it)"), 1);
  // Frees SDL, so that the next failure comes from the driver name and not from ownership.
  first.reset();

  const char* saved = std::getenv("SDL_AUDIODRIVER");
  // Copied into a string because the setenv below may invalidate the pointer getenv returned.
  std::string driver = saved ? saved : "dummy";
  // OpenDevice sets this variable without overwriting, so the bad name stays in force during the
  // next open.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  log.Clear();
  auto third = audio_test::OpenDevice(Backend::Sdl);
  // Restored before any check, since the variable is shared by the whole process and later tests
  // open SDL too.
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_EQ(third->GetBackend(), Backend::Headless);
  EXPECT_EQ(log.Count("Audio: cannot open the sound device"), 1);
  EXPECT_EQ(log.Count("Audio: "), 1);

  // Headless after a failed open still keeps time by the clip.
  Clip clip = third->LoadClipFromMemory(audio_test::Wave(HALF_SECOND_WAVE), "tone");
  Voice voice(*third);
  voice.SetClip(clip);
  voice.Play();
  third->Update(HALF_SECOND - STEP);
  EXPECT_TRUE(voice.IsPlaying());
  third->Update(STEP);
  EXPECT_FALSE(voice.IsPlaying());
}

}  // namespace
}  // namespace engine::audio
