#pragma once
// The donut-colour game and its item base. Include DonutColorGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/core/events/events.h"
#include "src/games/DonutColorGame/rules.h"
#include "src/games/controls/controls.h"
#include "src/games/framework/framework.h"

namespace DonutColorGame {

class GameItem;
class BobItem;
class DonutItem;

// Pegs stand on the counter, each with a stack of coloured donuts. A tap on a peg lifts its top
// donut; the next tap drops it on the tapped peg, or back on its own peg
// when the tapped one is full. The level is won when every peg holding
// donuts holds one colour and totalColor pegs hold donuts. No loss, no move
// limit.
//
// Taps reach OnTapID from each peg's OnClickMe (wired to the click of the
// peg's collider). Heights are world heights: the bottom donut of a peg at
// BobItem::START_POS_Y, one slot per BobItem::DETAL_POS_Y. A lifted donut
// rises to local y LIFT_Y in its parent's frame: the peg's donut node, which
// level content places LIFT_NODE_Y up so that a lifted donut floats above a
// full peg.
//
// Score: ScoreEvent gets +1 each time a peg gathers every donut of a colour
// and -1 when such a peg is split again, so a level is complete at
// CompleteScore = totalColor.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float LIFT_Y = -10.0f;
  static constexpr float LIFT_NODE_Y = 23.0f;  // world height 13, over the top slot's 9.2
  // Seconds of the lift and the drop.
  static constexpr float LIFT_TIME = 0.1f;
  static constexpr float LIFT_HOLD = 0.2f;   // taps wait this long after a lift
  static constexpr float MOVE_TIME = 0.1f;   // across, then down, each
  static constexpr float DROP_HOLD = 0.2f;   // after the donut lands
  static constexpr float SHAKE_TIME = 0.3f;
  static constexpr float WIN_STEP = 0.2f;    // between two pegs lighting up
  static constexpr float WIN_PAUSE = 0.5f;   // before the framework's win
  static constexpr float BURST_LIFE = 1.5f;  // seconds a gathered-colour burst lives

  // ---- content ----
  std::vector<engine::Ref<BobItem>> _bobItem;  // index = the peg's BobID
  engine::Ref<CameraShake> cameraShake;       // shakes after each drop (optional)
  int totalColor = 0;                         // colours of the level
  engine::AssetRef<engine::Prefab> gatheredBurst;  // shown over a peg that gathers a colour (optional)

  // ---- play state ----
  engine::Ref<DonutItem> activeDonut;  // the lifted donut, or none
  bool canTap = true;
  int oldPos = -1;  // the peg the lifted donut came from

  int GetColorID() override { return 1; }

  // The framework's creation step, then every peg arranges its donuts. Pegs
  // whose BobID is not their place in _bobItem are named in a log line.
  void Awake() override;
  void BeginGame(bool isRefresh) override;

  // The tap logic; ignored while canTap is false, once the game has ended,
  // and for an index that is not a peg. Nothing lifted: lifts the top donut
  // of peg pos (an empty peg does nothing). A donut lifted: drops it on peg
  // pos, or back on its own peg when peg pos is full.
  void OnTapID(int pos);

  // The pegs' colours, bottom first, as the rules see them. Costs a walk
  // over the donuts; a lifted donut is on no peg.
  Board GetBoard() const;
  BobItem* GetBob(int index) const;
  int BobCount() const { return static_cast<int>(_bobItem.size()); }
  // The win is detected and its sequence runs (taps stay ignored); the
  // framework's win follows when it ends.
  bool IsWinning() const { return isWinning; }

 private:
  engine::Routine LiftRoutine();
  engine::Routine DropRoutine(int destination);
  engine::Routine WinRoutine();
  // After a drop: a burst and a chime over each peg that just gathered a
  // colour, and the change on ScoreEvent.
  void ScoreGathered(const Board& board);

  bool isWinning = false;
  std::vector<bool> gathered;  // per peg, as last scored
};

// The item base of the donut-colour game; adds nothing.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace DonutColorGame
