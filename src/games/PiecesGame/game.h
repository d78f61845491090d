#pragma once
// The pieces game. Include PiecesGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/games/PiecesGame/game_item.h"
#include "src/games/controls/controls.h"
#include "src/games/framework/framework.h"

namespace PiecesGame {

class PieItem;

// One per level scene. The tray tfRotate has SLOTS slots of detaRotate
// degrees; the slot under the drop point is currentPos, and the tray's local
// yaw is 180 - detaRotate * currentPos. A piece in slot p sits at local yaw
// detaRotate * p on the tray.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr int SLOTS = 12;
  // Seconds of each step of the rules' timeline.
  static constexpr float READY_TIME = 0.1f;    // a new piece hangs before input turns the tray
  static constexpr float TURN_TIME = 0.1f;     // the tray turns one slot
  static constexpr float DROP_DELAY = 0.2f;    // from the turn to the fall
  static constexpr float FALL_TIME = 0.1f;     // the fall onto the tray
  static constexpr float NEXT_DELAY = 0.5f;    // from the landing to the next piece
  static constexpr float WIN_HOLD = 3.0f;      // the full pie is shown
  static constexpr float CAMERA_TIME = 0.5f;   // the camera rig moves to its closing view
  static constexpr float HANG_HEIGHT = 2.5f;   // above the drop point
  static constexpr float BURST_LIFE = 1.5f;

  // ---- content ----
  engine::Ref<engine::Transform> tfRotate;       // the tray; its PieItem children are placed
  engine::Ref<engine::Transform> tfPieDrop;      // the drop point
  engine::AssetRef<engine::Prefab> piePrefab;    // a new piece; carries a PieItem
  engine::Ref<engine::Animator> _winAnim;        // enabled when the tray is full (optional)
  engine::Ref<CameraShake> cameraShake;          // the camera rig (optional)
  engine::AssetRef<engine::Prefab> landEffect;   // burst where a piece lands (optional)
  float DETALMOVING = 1.0f;                      // drag distance (world x) of one slot

  // ---- fixed and run-time state (public for the solver and tests) ----
  float detaRotate = 30.0f;
  int currentPos = 0;
  std::vector<engine::Ref<PieItem>> listPies;
  engine::Ref<PieItem> activeItem;
  engine::Vector3 startPosition{0, 0, 0};
  float distanceMove = 0;
  bool isDragging = false;
  bool isDrop = false;
  bool isAddPie = false;
  bool canRotate = true;

  int GetColorID() override { return 2; }

  // The framework's creation step, then every PieItem below tfRotate is
  // listed, its highlight switched off and turned to its slot.
  void Awake() override;
  // The framework's begin, then the first piece (OnAddPie).
  void BeginGame(bool isRefresh) override;

  // Wired to the drag surface; only the primary pointer (id 0 or a mouse
  // button) counts.
  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

  // Prepares the next hanging piece; ignored while one is being prepared.
  void OnAddPie();
  // Accumulates the drag to world x and turns the tray one slot once it
  // exceeds DETALMOVING (the excess is dropped); a turn that reaches a free
  // slot drops the active piece. Nothing while no press is in progress,
  // input is locked, a drop runs or a piece is being prepared.
  void ProcessMove(float x);
  // Turns currentPos by one slot (+1 or -1, wrapped) and tweens the tray.
  void Turn(int step);
  // Starts the drop of the active piece into slot currentPos; only with an
  // active piece, no drop running and canRotate on.
  void DropActive();

  // The piece in `slot` of the tray, or null.
  PieItem* PieAt(int slot) const;
  // Slots 0..11 that hold no piece.
  std::vector<int> FreeSlots() const;
  // Wraps any slot number into 0..11.
  static int Wrap(int slot);

  // A press is in progress and input turns the tray now.
  bool AcceptsTurns() const { return canRotate && !isDrop && !isAddPie && activeItem; }

 private:
  static engine::PointerEventData* Primary(engine::BaseEventData* data);
  engine::Routine AddPieRoutine();
  engine::Routine DropRoutine();
  engine::Routine WinRoutine();
  void Burst(engine::Vector3 at) const;
};

}  // namespace PiecesGame
