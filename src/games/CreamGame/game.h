#pragma once
// The cream game. Include CreamGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "src/games/CreamGame/game_item.h"
#include "src/games/CreamGame/grading.h"
#include "src/games/framework/framework.h"

namespace CreamGame {

class ButtomItem;

// One per level scene. The spiral has SlotsPerRing() = 360 / step slots per
// ring and SlotCount() = round * SlotsPerRing() in all; slot k turns k * step
// degrees about the cone's axis (tfCream), rises (round - 1) * height * k / N
// and sits MaxRad - (MaxRad - MinRad) * k / N from the axis. Each dollop
// raises 1 on ScoreEvent, and BeginGame sets CompleteScore to the slot
// count, so the game view's progress bar fills with the cone.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Seconds of the closing sequence.
  static constexpr float GRADE_PAUSE = 0.5f;     // after the grade is worked out
  static constexpr float CLEAR_TIME = 0.5f;      // the machine moves away
  static constexpr float COME_TIME = 0.2f;       // the ice cream comes forward
  static constexpr float PULSE_TIME = 0.01f;     // the target picture's pulse, each way
  static constexpr float COUNT_PAUSE = 0.015f;   // between two steps of the count-up
  static constexpr float FINAL_PAUSE = 0.5f;     // the final grade is shown
  // Where the machine's parts go as it clears away (local y).
  static constexpr float TABLE_DOWN = -17.0f;
  static constexpr float PIPE_UP = 15.0f;
  static constexpr float BUTTONS_DOWN = -30.0f;

  // ---- content ----
  float MaxRad = 2.0f;    // spiral radius at the bottom
  float MinRad = 0.2f;    // at the top
  float height = 1.0f;    // of one ring
  float round = 5.0f;     // rings; 0 or less builds no spiral
  float step = 9.0f;      // fixed: degrees between neighbouring slots
  engine::AssetRef<engine::Prefab> slotTemplate;    // carries a CreamItem
  engine::AssetRef<engine::Prefab> dollopTemplate;  // carries a CreamDisplay
  engine::Ref<engine::GameObject> objTopup;         // shown as the machine clears away
  engine::Ref<engine::GameObject> objTable;         // lowered and hidden at the end
  engine::Ref<engine::Transform> tfPipe;            // the nozzle
  engine::Ref<engine::Transform> tfCream;           // the cone's axis, parent of the slots
  engine::Ref<engine::Transform> startPosition;     // parent of the dollops
  engine::Ref<engine::TextMesh> lPercent;           // the grade
  float stepWaiting = 0.1f;                         // seconds between dollops while held
  float deltaDis = 0.8f;                            // fixed: slot x and z to the nozzle's
  engine::Ref<engine::Animator> _iceRotate;         // spins the ice cream when enabled
  engine::Ref<engine::GameObject> objButton;        // the button panel
  std::vector<CreamLevelData> _listPercent;         // the target pattern, bottom first
  engine::Ref<engine::GameObject> objObjective;     // the target picture
  // Beyond the rules' fields: the target picture is built from _listPercent
  // out of bandTemplate (a CreamDisplay) stacked objectiveHeight high, and
  // dollops shrink to topScale of their size towards the tip.
  engine::AssetRef<engine::Prefab> bandTemplate;
  float objectiveHeight = 3.0f;
  float topScale = 0.5f;
  // The least grade that wins; 0 wins every cone.
  int passPercent = 0;

  // ---- run-time state (public for the solver and tests) ----
  int CurrentButtonID = -1;
  engine::Color currentColor = engine::Color::White();
  int currentPos = 0;
  std::vector<engine::Vector3> _listPosition;
  std::vector<engine::Vector3> _listAngle;
  std::vector<int> _listCreamColor;
  bool isChecking = false;
  bool isHold = false;
  float currentTime = 0;
  int grade = -1;  // -1 until the grade is worked out

  int GetColorID() override { return 1; }
  bool IsHold() const { return isHold; }
  void SetIsHold(bool hold) { isHold = hold; }

  // The framework's begin, the grade text emptied, the spiral and the
  // target picture built.
  void BeginGame(bool isRefresh) override;
  // The framework's update, then the dollop clock: while a button is held
  // and the grading has not begun, a dollop when the clock has run out
  // (then the clock is wound to stepWaiting), else the clock runs down by
  // dt. The clock keeps its remainder while no button is held.
  void UpdateGame(float dt) override;

  // Lays the next dollop of the held flavour, or starts the grading once
  // every slot is filled.
  void OnAddCreamPie();

  int SlotsPerRing() const;
  int SlotCount() const;
  // The flavour buttons in play, in scene order.
  std::vector<ButtomItem*> Buttons() const;
  // The button of flavour `id`, or null.
  ButtomItem* ButtonOf(int id) const;

 private:
  void BuildSpiral();
  void BuildObjective();
  engine::Routine CheckRoutine();
  void ShowPercent(int value);
};

}  // namespace CreamGame
