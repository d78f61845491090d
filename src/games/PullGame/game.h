#pragma once
// The pull game. Include PullGame.h, not this file.

#include <span>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "src/audio/audio.h"
#include "src/games/PullGame/game_item.h"
#include "src/games/controls/controls.h"
#include "src/games/framework/framework.h"

namespace PullGame {

class CandyItem;
class StickItem;
class BombItem;

// NORMAL: a coloured candy colours the grey ones it touches. COLOR: candies
// of different colour classes mix on contact; only fully mixed ones score.
enum class GAMETYPE : int { NORMAL = 0, COLOR = 1 };
std::span<const std::pair<GAMETYPE, const char*>> EnumNames(GAMETYPE);

// One per level scene. BeginGame registers every item of the scene and sets
// the strong gravity; EndGame (and the game's destruction) puts the world's
// gravity back. Candies that reach the goal call OnScore; the level is won
// at CompleteScore.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // ---- content ----
  GAMETYPE GameType = GAMETYPE::NORMAL;
  // Colour-variant threshold: a candy whose ColorID is this or more is fully
  // mixed and may score.
  int colorCombine = 1;
  engine::Vector3 newGravity{0.0f, -15.0f, 0.0f};  // world gravity while the game runs
  engine::AssetRef<engine::Prefab> scoreEffect;      // burst where a candy scores (optional)
  engine::Ref<CameraShake> cameraShake;              // shaken by explosions (optional)

  // ---- run-time state ----
  bool _hasReady = false;  // every box has spawned: sticks take input from now on
  engine::Vector3 oldGravity{0.0f, -9.81f, 0.0f};  // the world gravity saved at begin
  // A solver's rehearsal of the level in a scratch world: no sounds, haptic
  // pulses or particle bursts, so only the rules run.
  bool isSimulated = false;

  int GetColorID() override { return 2; }

  bool HasReady() const { return _hasReady; }
  void SetReady(bool ready) { _hasReady = ready; }
  bool IsColorVariant() const { return GameType == GAMETYPE::COLOR; }
  int GetScore() const { return _score; }

  // The framework's begin (every item of the scene joins), then the gravity.
  void BeginGame(bool isRefresh) override;
  // The framework's end, which puts the gravity back.
  void EndGame(bool isRefresh) override;
  void OnDestroy() override;

  // Adds to the score, raises ScoreEvent with the increment and wins at
  // CompleteScore.
  void OnScore(int score);

  // Feedback for the player; all three do nothing in a rehearsal. Play costs
  // one walk of the sound pool, Burst one copy of the template (destroyed
  // after `life` seconds).
  void Play(SoundIDs id) const;
  void Pulse();
  void Burst(const engine::Prefab* effect, engine::Vector3 at, float life) const;
  void Shake(float seconds) const;

  // The items of a kind still in play, in the order they joined. One pass
  // over the items.
  std::vector<CandyItem*> Candies() const;
  std::vector<StickItem*> Sticks() const;
  std::vector<BombItem*> Bombs() const;

 private:
  template <class T>
  std::vector<T*> ItemsOf() const;
};

}  // namespace PullGame
