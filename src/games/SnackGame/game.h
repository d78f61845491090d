#pragma once
// The snack game. Include SnackGame.h, not this file.

#include <span>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "src/core/events/events.h"
#include "src/games/SnackGame/game_item.h"
#include "src/games/framework/framework.h"

namespace SnackGame {

class MovingPlayer;

// Which items the character must eat. Content may name the type ("BOB").
enum class GAMETYPE : int {
  TOILET = 0,  // let the food land, eat everything else before it lies too long
  BOB = 1,     // eat the food before it lands, let everything else land
};
std::span<const std::pair<GAMETYPE, const char*>> EnumNames(GAMETYPE);

// One per level scene. Nothing falls until the first touch; then the
// templates of listFoods drop in order, one every 1 to 2 seconds, at random
// points of the field, and the items' contacts decide each point and the
// loss. World gravity is newPhysics from BeginGame to EndGame.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Seconds a loss of a TOILET level shows the burst before the level ends.
  static constexpr float LOSE_DELAY = 2.5f;
  // Drop interval bounds, seconds.
  static constexpr float MIN_WAIT = 1.0f;
  static constexpr float MAX_WAIT = 2.0f;

  // ---- content ----
  float TimeWait = 5.0f;     // seconds an inedible item may lie on a TOILET field
  float fieldRadius = 5.0f;  // the field is this circle about the world origin (x-z)
  GAMETYPE GameType = GAMETYPE::BOB;
  engine::Vector3 newPhysics{0.0f, -12.0f, 0.0f};
  std::vector<engine::AssetRef<engine::Prefab>> listFoods;  // each holds a DropItem
  engine::Ref<engine::Transform> tfFoods;  // parent of the drops: the field's centre, high up
  engine::Ref<engine::GameObject> objPlayer;   // holds the MovingPlayer
  engine::Ref<engine::GameObject> objExplode;  // the burst of a TOILET loss, inactive in content

  int GetColorID() override { return 3; }

  // The framework's begin; waits for the first touch with the level's gravity.
  void BeginGame(bool isRefresh) override;
  // The framework's end: the world's gravity back.
  void EndGame(bool isRefresh) override;
  // The framework's item pass, then the drops.
  void UpdateGame(float dt) override;

  // Starts the drops and the character, once; later calls do nothing.
  void StartPlaying();
  bool HasStarted() const { return hasStarted; }

  // One correct outcome: adds to the score, raises ScoreEvent, wins at
  // CompleteScore and plays the character's scoring effect.
  void OnScore(int score);
  // A wrong outcome: drops and movement stop; unless the level is already
  // won or losing, BOB loses at once and TOILET after the burst.
  void OnLoseAnim();

  // ---- state, for the character, the solver and tests ----
  MovingPlayer* GetPlayer() const;
  bool IsStartTouched() const { return _isStart; }
  bool IsWin() const { return isWin; }
  bool IsLoseAnim() const { return isLoseAnim; }
  int GetScore() const { return _score; }
  // Index of the next template to drop, and seconds until it drops.
  int GetDropIndex() const { return pos; }
  float GetWaitingTime() const { return waitingTime; }
  // Drops the next template now (what the timer does when it runs out).
  void DropNext();

 private:
  engine::Routine LoseSequence();

  bool hasStarted = false;
  bool isWin = false;
  bool _isStart = false;
  float waitingTime = 0;
  int pos = 0;
  bool isLoseAnim = false;
};

}  // namespace SnackGame
