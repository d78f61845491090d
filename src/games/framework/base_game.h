#pragma once
// BaseGame and BaseGameItem: the non-generic bases of every mini-game and
// its items, with the run states and display modes. Include framework.h,
// not this file.

#include <span>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/core/events/events.h"
#include "src/games/framework/world_changes.h"

namespace BaseGame {

// The ended states are exactly WIN and LOSE.
enum class RunState : int { IDLE = -2, RUNNING = -1, WIN = 0, LOSE = 1 };

// How the game view shows progress.
enum class GAMEMODE : int {
  NORMAL = 0,    // no score display
  SCORE = 1,     // score / CompleteScore
  PROGRESS = 2,  // a progress bar
};
// Content may name the mode ("SCORE") as well as give its number.
std::span<const std::pair<GAMEMODE, const char*>> EnumNames(GAMEMODE);

// The one mini-game of a level scene. The engine's per-frame, physics-step
// and late calls reach UpdateGame, FixedUpdateGame and LateUpdateGame only
// while the game is RUNNING; a game leaves RUNNING once, through SetWin or
// SetLose. Derive from Game<P, C>, not from this class.
class BaseGame : public engine::Component {
 public:
  GAMEMODE GameMode = GAMEMODE::NORMAL;
  engine::Ref<engine::GameObject> objConfesti;  // activated on a win (optional)
  int CompleteScore = 0;                         // score that completes the level
  engine::Ref<engine::Animator> _animWin;        // enabled on a win (optional)
  // The channel the game raises its score increments on; the game view
  // listens to it while the game is current (optional).
  engine::AssetRef<IntEvent> ScoreEvent;
  // The level's light, inactive in content (optional). Exactly one level is
  // lit at a time: a game takes the light when its scene becomes active,
  // unless another level is still running (then whoever swaps the levels
  // hands it over with TakeLight), and keeps it on while it runs.
  engine::Ref<engine::GameObject> objLight;

  // Index of the level-title colour in the game view's list.
  virtual int GetColorID() { return 0; }
  // A helper is a game object that serves the level's game (a track
  // builder, say) and is never the level's game itself: the game view
  // passes it over, it never takes the level's light, and nothing begins it.
  virtual bool IsHelper() const { return false; }
  // Called by the game view once the level scene is active; isRefresh is
  // true when the same level was loaded again (a retry).
  virtual void BeginGame(bool isRefresh);
  // Called by the game view before the level scene is unloaded.
  virtual void EndGame(bool isRefresh);
  virtual void UpdateGame(float dt);
  virtual void FixedUpdateGame(float dt);
  virtual void LateUpdateGame(float dt);

  // End the game with a win or a loss; only from RUNNING, so the first
  // result stands. A win switches objConfesti on (fewer, smaller and shorter
  // lived under reduced motion: Comfort::CalmConfetti).
  void SetWin();
  void SetLose();
  bool HasEnd() const { return runState == RunState::WIN || runState == RunState::LOSE; }
  bool HasWon() const { return runState == RunState::WIN; }
  bool HasLost() const { return runState == RunState::LOSE; }
  bool IsRunning() const { return runState == RunState::RUNNING; }
  RunState GetRunState() const { return runState; }
  // The score the game has counted so far.
  int GetScore() const { return _score; }
  // The last frame's duration, seconds.
  float GetDeltaTime() const { return deltaTime; }
  // Shows this game's light and hides the light of every other game of the
  // open scenes, so the screen is lit by this level alone from this frame
  // on. Costs one walk of the open scenes.
  void TakeLight();

  // Engine steps. The start step sets IDLE, unless the game view began the
  // game first (a scene activated and begun before the engine's first
  // Start): then the begun state stands. It takes the light when no other
  // game runs, so a level is lit from its first drawn frame, also when it is
  // opened alone. A subclass overriding Start calls this first.
  void Start() override;
  void Update() final;
  void FixedUpdate() final;
  void LateUpdate() final;

 protected:
  BaseGame() = default;

  // Run by SetWin and SetLose after the state changed.
  virtual void Cleanup();

  float deltaTime = 0;
  // What the run changed in the world; Game<P, C>::EndGame restores it.
  WorldChanges worldChanges;
  // A plain default until the start step; see Start.
  RunState runState = RunState::WIN;
  int _score = 0;

 private:
  bool ended_ = false;  // SetWin or SetLose ran
};

// The level's game: the first game that is not a helper, in scene and
// hierarchy order, of `scene` (or of every open scene when null); null when
// there is none. One walk of the scene's objects.
BaseGame* FindLevelGame(const engine::Scene* scene = nullptr);

// The non-generic base of every item; derive from GameItem<P, C>.
class BaseGameItem : public engine::Component {
 protected:
  BaseGameItem() = default;
};

}  // namespace BaseGame
