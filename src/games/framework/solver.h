#pragma once
// Solvers: each mini-game's player for the autoplay bot and for tests. A
// solver plays a level the way a person would, through injected pointer
// input only; it may read the scene to decide where to press. Each
// mini-game registers its solver in one line in its own folder:
//
//   DW_REGISTER_SOLVER("BallDrop", BallDropGame::Solver);
//
// and a runner finds it by level name ("BallDrop_3" -> "BallDrop"):
//
//   Solver* solver = BaseGame::CreateSolver(levelName, *botObject);
//   if (solver) solver->Begin(game);
//
// Include framework.h, not this file.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "src/games/framework/base_game.h"
#include "src/games/framework/key_driver.h"

namespace BaseGame {

// A solver component. Begin starts its Play routine; the routine stops when
// the game ends or goes away (a pointer still held is released then), or
// when the solver's object is deactivated or destroyed. Host the solver on
// an object of the level scene so that it ends with the level.
class Solver : public engine::Component {
 public:
  // The pointer the solver presses with: touch 0, the primary pointer.
  int pointerId = 0;
  // Plays through the keyboard instead: every press, move and release goes
  // through a KeyDriver (arrows steer the cursor there, Space presses), so
  // the play waits while the cursor travels. Set before Begin.
  bool playWithKeys = false;

  // Starts playing `game`; a running play stops first. Null is ignored.
  void Begin(BaseGame* game);
  bool IsPlaying() const;
  BaseGame* GetGame() const { return game_.Get(); }

  void Update() override;
  void OnDisable() override;

 protected:
  // The play: wait for what the level shows, press, drag, release.
  virtual engine::Routine Play(BaseGame& game) = 0;

  // Injected pointer input, applied at the start of the next frame.
  void PointerDown(engine::Vector2 screen);
  void PointerMove(engine::Vector2 screen);
  void PointerUp(engine::Vector2 screen);
  bool IsPointerHeld() const { return held_; }
  // With playWithKeys: drag with the cursor's fine speed (Shift held), for a
  // game that turns each drag event into a fixed step whatever its length.
  void SteerFinely(bool fine) { keys_.fineDrags = fine; }

  // A press and a release one frame later.
  engine::Routine Tap(engine::Vector2 screen);
  // Press at `from`, move in `frames` equal steps (one per frame) to `to`,
  // release there.
  engine::Routine Drag(engine::Vector2 from, engine::Vector2 to, int frames);
  // Where a world point appears on screen through the main camera (pixels,
  // origin bottom left); the screen centre without a main camera.
  static engine::Vector2 ScreenPoint(engine::Vector3 world);
  // The main camera's view rectangle in pixels (the whole screen without a
  // main camera): the scene takes presses only there, so while the banner is
  // up the strip under it is no place to press.
  static engine::Rect ViewRect();
  // Whether a screen point lies in the view rectangle, at least `margin`
  // pixels inside its edges.
  static bool InView(engine::Vector2 screen, float margin = 0.0f);
  // Where a press at `screen` meets what the pointer events see: the world
  // point of the first hit of the event system's raycast (UI first, then the
  // scene); false when nothing is hit. One raycast per call.
  static bool SurfacePoint(engine::Vector2 screen, engine::Vector3& world);

 private:
  void Finish();

  engine::Ref<BaseGame> game_;
  engine::RoutineHandle routine_;
  engine::Vector2 lastPosition_{0, 0};
  bool held_ = false;
  KeyDriver keys_;
};

// A solver for one concrete game type: Play receives the game as G. A game
// of another type logs one line and plays nothing.
template <class G>
class SolverFor : public Solver {
 protected:
  virtual engine::Routine Play(G& game) = 0;

 private:
  engine::Routine Play(BaseGame& game) final {
    G* typed = dynamic_cast<G*>(&game);
    if (!typed) {
      LogWrongGame(game);
      co_return;
    }
    co_await Play(*typed);
  }
  void LogWrongGame(BaseGame& game);
};

// Adds a solver to `host` and returns it.
using SolverFactory = std::function<Solver*(engine::GameObject& host)>;

// Registers the solver of a mini-game under its name (the part of its level
// names before the last "_"). A second registration of a name is refused
// with a log line and returns false.
bool RegisterSolver(const std::string& miniGame, SolverFactory factory);
// The mini-game a level belongs to: the name up to its last "_", or the
// whole name when it has none.
std::string MiniGameName(const std::string& levelName);
// The levels of the build's scene list that belong to `miniGame`, in build
// order. Reads the scene list (once per World, afresh without one).
std::vector<std::string> LevelsOf(const std::string& miniGame);
bool HasSolver(const std::string& levelName);
// Adds the solver of the level's mini-game to `host`; null, with one log
// line, when none is registered.
Solver* CreateSolver(const std::string& levelName, engine::GameObject& host);
// Every registered mini-game name, sorted.
std::vector<std::string> SolverNames();

void LogSolverForWrongGame(const std::string& solver, const BaseGame& game);

template <class G>
void SolverFor<G>::LogWrongGame(BaseGame& game) {
  LogSolverForWrongGame(GetGameObject()->GetName(), game);
}

}  // namespace BaseGame

#define DW_SOLVER_CAT2(a, b) a##b
#define DW_SOLVER_CAT(a, b) DW_SOLVER_CAT2(a, b)
// Registers TYPE (a Solver component) as the solver of the mini-game NAME.
#define DW_REGISTER_SOLVER(NAME, TYPE)                                                          \
  [[maybe_unused]] static const bool DW_SOLVER_CAT(dwSolverRegistered_, __LINE__) = ::BaseGame::RegisterSolver( \
      NAME, [](::engine::GameObject& host) -> ::BaseGame::Solver* { return host.AddComponent<TYPE>(); })
