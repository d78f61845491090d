#pragma once
// What the sound system tests share: a fresh persistent data folder with its
// own key-value store, the build's packaged assets, and a world running the
// packaged SoundSystem prefab. Frames are 1/16 s, exact in binary.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/utils/offline_data.h"
#include "tests/support/support.h"

namespace sound_test {

constexpr double STEP = 0.0625;

class SoundSystemTest : public ::testing::Test {
 protected:
  SoundSystemTest() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    SoundSystem::SetOtherAudioPlayingQuery(nullptr);
  }
  ~SoundSystemTest() override {
    world_.reset();
    SoundSystem::SetOtherAudioPlayingQuery(nullptr);
  }

  // Ends the running world, if any, and starts a new one (same store) with
  // the packaged sound system, through its first frame.
  SoundSystem* Boot() {
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 7});
    engine::Prefab* prefab = engine::Resources::LoadPrefab("Audio/SoundSystem");
    EXPECT_NE(prefab, nullptr);
    if (!prefab) return nullptr;
    engine::Instantiate(prefab);
    world_->Step(STEP);
    sounds_ = SoundSystem::Instance();
    EXPECT_NE(sounds_, nullptr);
    return sounds_;
  }

  // A mixer parameter as the device's mixer holds it.
  float Param(const char* name) {
    return world_->GetSystem<engine::AudioSystem>().Device().GetMixer().GetFloat(name).value_or(999.0f);
  }

  // Steps frames until none of the players plays (at most 20 s of sound).
  template <class... P>
  void RunUntilQuiet(P*... players) {
    for (int frame = 0; frame < 320 && (players->IsPlaying() || ...); ++frame) world_->Step(STEP);
    ASSERT_FALSE((players->IsPlaying() || ...)) << "still playing after 20 s";
  }

  // The sound id whose clip a player holds, or EMPTY.
  static SoundIDs IdOf(const engine::AudioSource* player) {
    if (!player || !player->clip) return SoundIDs::EMPTY;
    for (const auto& [id, name] : EnumNames(SoundIDs{}))
      if (player->clip->GetPath() == std::string("sounds/") + name) return id;
    return SoundIDs::EMPTY;
  }

  testsupport::TempFolder data_{"dw-sound"};
  testsupport::StateGuard guard_;
  std::unique_ptr<engine::World> world_;
  SoundSystem* sounds_ = nullptr;
};

}  // namespace sound_test
