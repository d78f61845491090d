/*
 * Starts sounds through one common path. The public calls reduce to a type, a numeric id and a
 * loop flag for Play, which refuses ids outside clips, finds a player and sets it up before
 * starting it. Music uses its fixed player; effects and ambience ask Acquire, which reuses the
 * first idle player in the pool or instantiates another. Pools have no upper limit and keep their
 * players, so overlapping sounds decide their size.
 */
#include "src/audio/audio.h"
#include "src/core/utils/logger.h"

namespace {

using Pool = std::optional<std::vector<engine::Ref<engine::AudioSource>>>;

}  // namespace

engine::AudioSource* SoundSystem::PlayBGM(SoundIDs id) { return Play(SoundType::MUSIC, static_cast<int>(id), true); }

engine::AudioSource* SoundSystem::PlaySFX(SoundIDs id) { return Play(SoundType::SFX, static_cast<int>(id), false); }

engine::AudioSource* SoundSystem::PlayRandomSFX(SoundIDs from, SoundIDs to) {
  int first = static_cast<int>(from);
  int last = static_cast<int>(to);
  if (first > last) std::swap(first, last);
  // The upper bound of Range is exclusive, hence the + 1: ids 9 to 12 are drawn with Range(9, 13).
  return PlaySFX(static_cast<SoundIDs>(engine::Random::Range(first, last + 1)));
}

engine::AudioSource* SoundSystem::PlayAmbience(SoundIDs id, bool loop) {
  return Play(SoundType::AMBIENCE, static_cast<int>(id), loop);
}

void SoundSystem::ReturnAudioSource(engine::Transform* node) {
  if (node) node->SetParent(GetTransform(), false);
}

engine::AudioSource* SoundSystem::Play(SoundType type, int id, bool loop) {
  if (id < 0 || id >= static_cast<int>(clips.size())) return nullptr;
  engine::AudioSource* player = nullptr;
  if (type == SoundType::MUSIC) {
    player = MusicPlayer.Get();
    if (!player) Logger::Error("the MusicPlayer is not set; no music is played", TAG);
  } else if (type == SoundType::AMBIENCE) {
    player = Acquire(ambPool, AmbPlayerPreb, "AmbPlayerPreb had issue");
  } else {
    player = Acquire(sfxPool, SFXPlayerPreb, "SFXPlayerPreb had issue");
  }
  if (!player) return nullptr;
  player->loop = loop;
  player->clip = clips[id];
  player->Play();
  return player;
}

engine::AudioSource* SoundSystem::Acquire(Pool& pool, const engine::AssetRef<engine::Prefab>& preb,
                                          const char* failure) {
  if (!pool) pool.emplace();
  // A borrower may have destroyed a player along with its new parent.
  std::erase_if(*pool, [](const engine::Ref<engine::AudioSource>& p) { return !p; });
  // Dead references were erased above, so player is not null in this loop.
  for (const auto& entry : *pool) {
    engine::AudioSource* player = entry.Get();
    if (player->IsPlaying()) continue;
    // The player may still hang under a borrower's node if nobody called ReturnAudioSource.
    player->GetTransform()->SetParent(GetTransform(), false);
    // A finished player that a borrower switched off would otherwise stay silent.
    player->GetGameObject()->SetActive(true);
    player->SetEnabled(true);
    return player;
  }
  engine::GameObject* clone = preb ? engine::Instantiate(preb.Get(), GetTransform()) : nullptr;
  engine::AudioSource* player = clone ? clone->GetComponent<engine::AudioSource>() : nullptr;
  // Covers an unset template, a failed instantiation and a clone without an AudioSource; only the
  // last leaves a clone to destroy.
  if (!player) {
    Logger::Error(failure, TAG);
    if (clone) engine::Destroy(clone);  // useless without a player; do not let failures pile up
    return nullptr;
  }
  pool->push_back(player);
  return player;
}
