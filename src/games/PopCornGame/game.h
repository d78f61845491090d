#pragma once
// The popcorn game. Include PopCornGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "src/games/PopCornGame/game_item.h"
#include "src/games/framework/framework.h"

class UIView;

namespace PopCornGame {

class HUD;
class LineItem;

// One per level scene. While isHold, the popper releases numberPop pieces
// every delayTime seconds at tfPopcornPos; they fall into the container,
// where the LineItems under tfLines light while pieces are inside. All lines
// lit and the HUD loaded start the check countdown (CHECK_TIME); it ends in
// a win unless a line goes dark first. A piece below LOSE_HEIGHT loses,
// unless the countdown has completed.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float CHECK_TIME = 3.3f;     // seconds every line must stay lit
  static constexpr float LOSE_HEIGHT = -10.0f;  // world y below which a piece has left the play area
  static constexpr const char* HUD_PATH = "UI/HUD/PopCorn";
  // The squash of the popper at each pop, and how long it takes to ease back.
  static constexpr float POP_SQUASH = 0.08f;
  static constexpr float POP_SQUASH_TIME = 0.07f;
  // How far the button's cap sinks while held (its local y), and how fast.
  static constexpr float BUTTON_TRAVEL = 0.05f;
  static constexpr float BUTTON_TIME = 0.08f;

  // ---- content ----
  engine::Ref<engine::Transform> tfPopcornPos;       // the popper's mouth
  engine::AssetRef<engine::Prefab> popcornPrefab;    // one piece; carries a PopCornItem and a Rigidbody
  engine::Ref<engine::Transform> tfLines;            // its descendants carry the LineItems
  engine::Ref<engine::Transform> tfPopper;           // squashes at each pop (optional)
  engine::Ref<engine::ParticleBurst> popEffect;      // a puff at each pop (optional)
  engine::Ref<engine::Transform> tfButton;           // the button's cap, pressed in while held (optional)

  // ---- fixed and run-time state (public for the solver and tests) ----
  std::vector<engine::Ref<LineItem>> listLine;
  engine::Ref<HUD> hud;
  engine::RoutineHandle StartCheck;  // the running countdown
  bool isWin = false;
  bool isHold = false;
  float delayTime = 0.08f;   // seconds between pops while held
  float waitingTime = 0.0f;  // seconds left until the next pop
  int numberPop = 2;         // pieces per pop
  int pos = 0;               // running number of the pieces' names

  int GetColorID() override { return 3; }

  // The framework's creation step, then listLine = every LineItem under tfLines.
  void Awake() override;
  // Asks for the HUD (pushed on a fresh begin, the foreground layer's top on
  // a refresh), then the framework's begin.
  void BeginGame(bool isRefresh) override;
  // Lets the HUD go (popped unless isRefresh), then the framework's end.
  void EndGame(bool isRefresh) override;
  // The framework's update, then the popper step.
  void UpdateGame(float dt) override;

  // Wired to the press and the release of the pop control: set and clear
  // isHold, and ease the button's cap in and out.
  void OnClickMe();
  void OnClickDone();

  // Releases numberPop pieces at once. Costs numberPop instantiations.
  void OnAddPopcorn();
  // A line got its first piece: with every line lit, the HUD loaded and no
  // countdown running, the countdown starts. Nothing once isWin.
  void OnCheckCorrect();
  // A line went dark: the countdown stops and the HUD goes idle. Nothing
  // once isWin.
  void SetCancel();
  // A piece left the play area: cancel and lose, unless isWin.
  void OnSetLose();

  // Every line is lit (false without lines).
  bool AllLinesLit() const;
  bool IsChecking() const { return StartCheck.IsRunning(); }

 private:
  engine::Routine CheckRoutine();
  void KeepHud(UIView* view);
  void Squash();
  void PressButton(bool down);

  // The HUD this game made itself, when no view stack was there to push it.
  engine::Ref<engine::GameObject> ownHud;
  engine::Vector3 popperScale{1, 1, 1};
  float buttonRest = 0;
};

}  // namespace PopCornGame
