// Playing by id: the music player, the effect and ambience pools, random
// families and the content trigger.

#include <map>
#include <vector>

#include "sound_test_env.h"

namespace sound_test {
namespace {

// Checks which player a sound id ends up on: music stays on one fixed player, effects and ambience
// each borrow from their own pool, made on first need, and an id outside the clips gives null.
// Each test calls Boot() first, which builds a world and runs its first frame, then plays by id
// and reads the result back through IdOf, which matches clip paths. Playback moves on as the world
// is stepped, so a test that needs a finished player has to run frames. SoundTriggerTest takes the
// longer way, from prefab text through a SoundTrigger to the same pools, and records the pulses
// too.
TEST_F(SoundSystemTest, IdsOutsideTheClipsPlayNothing) {
  ASSERT_NE(Boot(), nullptr);
  // Both edges come first, -1 and SOUND_ID_COUNT, then values farther out on each side.
  for (int id : {-1, SOUND_ID_COUNT, -7, 1000}) {
    SCOPED_TRACE(id);
    SoundIDs sound = static_cast<SoundIDs>(id);
    EXPECT_EQ(sounds_->PlaySFX(sound), nullptr);
    EXPECT_EQ(sounds_->PlayBGM(sound), nullptr);
    EXPECT_EQ(sounds_->PlayAmbience(sound, true), nullptr);
  }
  EXPECT_FALSE(sounds_->MusicPlayer->IsPlaying());
  // Nothing was borrowed, so the pools were never made.
  EXPECT_FALSE(sounds_->SfxPool().has_value());
  EXPECT_FALSE(sounds_->AmbPool().has_value());
}

TEST_F(SoundSystemTest, MusicLoopsOnItsOnePlayerAndIsReplaced) {
  ASSERT_NE(Boot(), nullptr);
  engine::AudioSource* first = sounds_->PlayBGM(SoundIDs::BGM_MUSIC);
  ASSERT_EQ(first, sounds_->MusicPlayer.Get());
  EXPECT_TRUE(first->loop);
  EXPECT_EQ(IdOf(first), SoundIDs::BGM_MUSIC);
  // Well past the tune's length it still plays.
  float length = first->clip->Length();
  // The division drops less than one frame and the 16 extra frames add a second. A 10 s tune runs
  // 160 + 16 = 176 frames, or 11 s, by which time a player that does not loop has ended.
  world_->Run(static_cast<int>(length / STEP) + 16, STEP);
  EXPECT_TRUE(first->IsPlaying());

  engine::AudioSource* second = sounds_->PlayBGM(SoundIDs::SFX_SONIC_BRAND);
  // The clip is swapped on the same player. No frame has run since the call, so the time must be
  // exactly zero. An SFX_ id works here too: the method called picks the player, not the name of
  // the id.
  EXPECT_EQ(second, first);
  EXPECT_EQ(IdOf(second), SoundIDs::SFX_SONIC_BRAND);
  EXPECT_EQ(second->GetTime(), 0.0f);
  EXPECT_FALSE(sounds_->SfxPool().has_value());
}

TEST_F(SoundSystemTest, EffectsPlayOnceAndAmbienceAsAsked) {
  ASSERT_NE(Boot(), nullptr);
  engine::AudioSource* effect = sounds_->PlaySFX(SoundIDs::SFX_WIN);
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->loop);
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_EQ(IdOf(effect), SoundIDs::SFX_WIN);
  EXPECT_EQ(effect->GetTransform()->GetParent(), sounds_->GetTransform());
  RunUntilQuiet(effect);

  engine::AudioSource* once = sounds_->PlayAmbience(SoundIDs::AMB_WATER_POUR, false);
  ASSERT_NE(once, nullptr);
  EXPECT_FALSE(once->loop);
  RunUntilQuiet(once);
  // Reuse has to overwrite the loop flag, which the earlier call left false on this same player.
  engine::AudioSource* looping = sounds_->PlayAmbience(SoundIDs::AMB_TATTOO_GUN_LOOP, true);
  EXPECT_EQ(looping, once);  // the finished ambience player is reused
  EXPECT_TRUE(looping->loop);
  world_->Run(static_cast<int>(looping->clip->Length() / STEP) + 16, STEP);
  EXPECT_TRUE(looping->IsPlaying());
  // Three plays made two players: one for the effect, and one shared by both ambience sounds.
  EXPECT_EQ(sounds_->SfxPool()->size(), 1u);
  EXPECT_EQ(sounds_->AmbPool()->size(), 1u);
}

// The effect ids (SFX_ names) with the shortest and the longest clip.
std::pair<SoundIDs, SoundIDs> ShortestAndLongest(const SoundSystem& sounds) {
  std::pair<SoundIDs, SoundIDs> found{SoundIDs::EMPTY, SoundIDs::EMPTY};
  // The starting values lie beyond real clip lengths, so the first SFX_ clip sets both ends. If no
  // name matched, both ids would stay EMPTY.
  float least = 1e9f, most = 0.0f;
  for (const auto& [id, name] : EnumNames(SoundIDs{})) {
    // The prefix is tested before the lookup, so an id without it is never used as an index into
    // clips. substr accepts names shorter than four characters.
    if (std::string_view(name).substr(0, 4) != "SFX_") continue;
    float length = sounds.clips[static_cast<int>(id)]->Length();
    // The comparison is strict, so the first id keeps a tie: lengths 0.5, 2.0 and 0.5 give the
    // first id as shortest and the second as longest.
    if (length < least) least = length, found.first = id;
    if (length > most) most = length, found.second = id;
  }
  return found;
}

TEST_F(SoundSystemTest, PoolReusesFinishedPlayersAndGrowsForBusyOnes) {
  ASSERT_NE(Boot(), nullptr);
  // Three effects in one frame take three players.
  engine::AudioSource* a = sounds_->PlaySFX(SoundIDs::SFX_UI_ACCEPT);
  engine::AudioSource* b = sounds_->PlaySFX(SoundIDs::SFX_UI_BACK);
  engine::AudioSource* c = sounds_->PlaySFX(SoundIDs::SFX_UI_RESET);
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  EXPECT_EQ(sounds_->SfxPool()->size(), 3u);

  // After they end, the next effect takes the first of them.
  RunUntilQuiet(a, b, c);
  // Taking the two extremes from the real clips lets a still be busy when b has finished, which
  // the steps below depend on.
  auto [shortest, longest] = ShortestAndLongest(*sounds_);
  EXPECT_EQ(sounds_->PlaySFX(longest), a);

  // A busy player is passed over for the first finished one after it.
  EXPECT_EQ(sounds_->PlaySFX(shortest), b);
  RunUntilQuiet(b);
  // Guards the setup: if a had ended along with b, the next effect would go to a and the checks
  // below would prove nothing.
  ASSERT_TRUE(a->IsPlaying());
  EXPECT_EQ(sounds_->PlaySFX(SoundIDs::SFX_UI_ACCEPT), b);
  // b was taken again by the line above and no frame has run since, so the search goes on to c.
  // The next call finds a, b and c all busy and has to add a fourth player.
  EXPECT_EQ(sounds_->PlaySFX(SoundIDs::SFX_UI_ACCEPT), c);
  engine::AudioSource* d = sounds_->PlaySFX(SoundIDs::SFX_UI_ACCEPT);
  EXPECT_TRUE(d != a && d != b && d != c);
  EXPECT_EQ(sounds_->SfxPool()->size(), 4u);

  // The pools are separate: ambience never takes an effect player.
  RunUntilQuiet(a, b, c, d);
  // Every effect player is idle by now, so a shared pool would have handed one of them out here.
  engine::AudioSource* ambience = sounds_->PlayAmbience(SoundIDs::AMB_WATER_POUR, true);
  EXPECT_TRUE(ambience != a && ambience != b && ambience != c && ambience != d);
}

TEST_F(SoundSystemTest, BorrowedPlayersComeBackUnderTheSoundSystem) {
  ASSERT_NE(Boot(), nullptr);
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  // With the holder at x = 5, the player's local (1, 2, 3) lies at (6, 2, 3) in the world. A
  // return that kept the world position would show up as a changed local position, so the offset
  // matters.
  holder->GetTransform()->SetPosition({5, 0, 0});

  engine::AudioSource* player = sounds_->PlaySFX(SoundIDs::SFX_POP_BUBBLE_1);
  ASSERT_NE(player, nullptr);
  player->GetTransform()->SetParent(holder->GetTransform(), false);
  player->GetTransform()->SetLocalPosition({1, 2, 3});
  sounds_->ReturnAudioSource(player->GetTransform());
  EXPECT_EQ(player->GetTransform()->GetParent(), sounds_->GetTransform());
  EXPECT_EQ(player->GetTransform()->GetLocalPosition(), engine::Vector3(1, 2, 3));

  // A finished player left elsewhere, even switched off, is taken back and plays.
  player->GetTransform()->SetParent(holder->GetTransform(), false);
  // It has to finish first, because a busy player is passed over and a second one would be made.
  RunUntilQuiet(player);
  player->GetGameObject()->SetActive(false);
  EXPECT_EQ(sounds_->PlaySFX(SoundIDs::SFX_POP_BUBBLE_1), player);
  EXPECT_EQ(player->GetTransform()->GetParent(), sounds_->GetTransform());
  EXPECT_TRUE(player->IsPlaying());

  // A player destroyed along with its borrower drops out of the pool.
  player->GetTransform()->SetParent(holder->GetTransform(), false);
  engine::Destroy(holder);
  // The step carries out the destruction of the holder and the player under it. From here on the
  // old player pointer must not be used, so the checks look only at fresh.
  world_->Step(STEP);
  engine::AudioSource* fresh = sounds_->PlaySFX(SoundIDs::SFX_POP_BUBBLE_1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsPlaying());
  // A size of 2 would mean that the entry of the destroyed player was still in the pool.
  EXPECT_EQ(sounds_->SfxPool()->size(), 1u);
  sounds_->ReturnAudioSource(nullptr);  // nothing to return: nothing happens
}

TEST_F(SoundSystemTest, TemplateWithoutPlayerLogsAndPlaysNothing) {
  ASSERT_NE(Boot(), nullptr);
  auto noPlayer = engine::content::ParsePrefab(R"({"name": "Empty", "components": []})", "NoPlayer.json");
  ASSERT_NE(noPlayer, nullptr);
  // The world's assets take ownership, so broken is a borrowed pointer that is good only while
  // this world lives.
  auto* broken = static_cast<engine::Prefab*>(world_->Assets().Add("Test/NoPlayer", std::move(noPlayer)));

  struct Case {
    const char* name;
    // A pointer to member lets one loop swap either template field.
    engine::AssetRef<engine::Prefab> SoundSystem::*field;
    engine::AssetRef<engine::Prefab> value;
    bool ambience;
    const char* line;
  };
  const Case cases[] = {
      {"effect template without a player", &SoundSystem::SFXPlayerPreb, broken, false, "[SoundSystem]SFXPlayerPreb had issue"},
      {"no effect template", &SoundSystem::SFXPlayerPreb, nullptr, false, "[SoundSystem]SFXPlayerPreb had issue"},
      {"ambience template without a player", &SoundSystem::AmbPlayerPreb, broken, true, "[SoundSystem]AmbPlayerPreb had issue"},
      {"no ambience template", &SoundSystem::AmbPlayerPreb, nullptr, true, "[SoundSystem]AmbPlayerPreb had issue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::AssetRef<engine::Prefab> kept = sounds_->*c.field;
    sounds_->*c.field = c.value;
    // Made anew for each case, so the count below covers only the lines of this case.
    platform::log::Capture log;
    engine::AudioSource* player =
        c.ambience ? sounds_->PlayAmbience(SoundIDs::AMB_WATER_POUR, true) : sounds_->PlaySFX(SoundIDs::SFX_WIN);
    EXPECT_EQ(player, nullptr);
    ASSERT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 1u);
    EXPECT_EQ(log.AtLeast(platform::log::Level::Warning)[0], c.line);
    // The step lets a clone that was marked for destruction really go before the children are
    // counted.
    world_->Step(STEP);
    // No useless clone is left behind: only the music player is under the sound system.
    EXPECT_EQ(sounds_->GetTransform()->GetChildCount(), 1);
    sounds_->*c.field = kept;
  }
  // Unlike after a bad id, the pools exist here: the failed attempts made them but added no
  // player.
  EXPECT_TRUE(sounds_->SfxPool()->empty());
  EXPECT_TRUE(sounds_->AmbPool()->empty());
  EXPECT_NE(sounds_->PlaySFX(SoundIDs::SFX_WIN), nullptr);  // repaired, it plays again
}

TEST_F(SoundSystemTest, RandomEffectDrawsEveryIdOfTheFamilyEvenly) {
  ASSERT_NE(Boot(), nullptr);
  // Each of four ids has a chance of 1/4, so the deviation is sqrt(4000 * 1/4 * 3/4), about 27.4.
  // The limits below lie 120 away from 1000, more than four deviations.
  constexpr int DRAWS = 4000;
  std::map<SoundIDs, int> counts;
  for (int i = 0; i < DRAWS; ++i) {
    engine::AudioSource* player = sounds_->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
    ASSERT_NE(player, nullptr);
    ++counts[IdOf(player)];
    player->Stop();  // keeps the pool at one player
  }
  // Exactly four keys means that both ends of the range can be drawn and that nothing outside it,
  // EMPTY included, ever was.
  ASSERT_EQ(counts.size(), 4u);
  for (SoundIDs id : {SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_2, SoundIDs::SFX_WHOOP_SMALL_3,
                      SoundIDs::SFX_WHOOP_SMALL_4}) {
    // 1000 expected, standard deviation about 27.
    EXPECT_GT(counts[id], 880) << static_cast<int>(id);
    EXPECT_LT(counts[id], 1120) << static_cast<int>(id);
  }
  EXPECT_EQ(sounds_->SfxPool()->size(), 1u);

  // A one-id family, and ends given the wrong way round.
  EXPECT_EQ(IdOf(sounds_->PlayRandomSFX(SoundIDs::SFX_WIN, SoundIDs::SFX_WIN)), SoundIDs::SFX_WIN);
  // These players are not stopped, so the pool may grow; its size is therefore checked before this
  // loop. Only the range is tested here, not the evenness.
  for (int i = 0; i < 50; ++i) {
    SoundIDs id = IdOf(sounds_->PlayRandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_3, SoundIDs::SFX_IMPACT_SQUISHY_1));
    EXPECT_GE(static_cast<int>(id), static_cast<int>(SoundIDs::SFX_IMPACT_SQUISHY_1));
    EXPECT_LE(static_cast<int>(id), static_cast<int>(SoundIDs::SFX_IMPACT_SQUISHY_3));
  }
}

// Collects haptic pulses through the global observer while a test runs.
class SoundTriggerTest : public SoundSystemTest {
 protected:
  SoundTriggerTest() {
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  // The observer captures this fixture. The body runs before pulses is destroyed and before the
  // base class ends the world, so no later pulse can reach a dead vector.
  ~SoundTriggerTest() override { HapticFeedback::SetObserver(nullptr); }

  // A trigger read from content, as a button or animation would carry it.
  SoundTrigger* MakeTrigger(const std::string& fields) {
    // The fields are pasted straight after the type, so they must be empty or begin with a comma.
    auto prefab = engine::content::ParsePrefab(
        R"({"name": "Button", "components": [{"type": "SoundTrigger")" + fields + "}]}", "Button.json");
    // ASSERT macros need a function that returns void, so a failure is noted here and the null
    // result stops the caller at its own ASSERT_NE.
    EXPECT_NE(prefab, nullptr);
    if (!prefab) return nullptr;
    return engine::Instantiate(prefab.get())->GetComponent<SoundTrigger>();
  }

  std::vector<UIFeedbackType> pulses;
};

TEST_F(SoundTriggerTest, PlaysItsSoundThenItsPulse) {
  ASSERT_NE(Boot(), nullptr);
  SoundTrigger* trigger = MakeTrigger(R"(, "soundID": "SFX_UI_ACCEPT", "hapticType": "ImpactLight")");
  ASSERT_NE(trigger, nullptr);
  trigger->TriggerSFX();
  ASSERT_TRUE(sounds_->SfxPool().has_value());
  ASSERT_EQ(sounds_->SfxPool()->size(), 1u);
  engine::AudioSource* player = sounds_->SfxPool()->front().Get();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(IdOf(player), SoundIDs::SFX_UI_ACCEPT);
  EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::ImpactLight});
}

TEST_F(SoundTriggerTest, DefaultsPlayNothingAndPulseNothing) {
  ASSERT_NE(Boot(), nullptr);
  SoundTrigger* trigger = MakeTrigger("");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->soundID, SoundIDs::EMPTY);
  EXPECT_EQ(trigger->hapticType, UIFeedbackType::NONE);
  trigger->TriggerSFX();
  EXPECT_FALSE(sounds_->SfxPool().has_value());
  EXPECT_TRUE(pulses.empty());
}

TEST_F(SoundTriggerTest, PulsesWithoutASoundSystem) {
  ASSERT_NE(Boot(), nullptr);
  // Enum fields also accept numbers: 4 is read as UIFeedbackType::Success, as the pulse below
  // shows.
  SoundTrigger* trigger = MakeTrigger(R"(, "soundID": 4, "hapticType": 4)");
  ASSERT_NE(trigger, nullptr);
  engine::Destroy(sounds_->GetGameObject());
  // Destruction is complete only after this step; the trigger then has to cope without an
  // instance.
  world_->Step(STEP);
  EXPECT_TRUE(SoundSystem::IsDestroy());
  trigger->TriggerSFX();
  EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::Success});
  EXPECT_EQ(world_->GetSystem<engine::AudioSystem>().Device().PlayingVoiceCount(), 0);
}

}  // namespace
}  // namespace sound_test
