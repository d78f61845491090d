/*
 * Maps mini-game names to solver factories and runs the chosen solver as a coroutine that plays
 * through injected input. Begin starts the play, which advances frame by frame through Tap, Drag
 * and the three Pointer calls, while Update watches for its end. Those calls share the last
 * position and the held flag, which lets Finish release a pointer that an interrupted play left
 * down.
 */
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/input/input.h"
#include "src/games/framework/framework.h"

namespace BaseGame {

namespace {
std::map<std::string, SolverFactory>& Registry() {
  // Built on first use, because DW_REGISTER_SOLVER registers from static initializers in other
  // source files, whose order is not fixed. The map's key order also gives SolverNames its
  // sorting.
  static std::map<std::string, SolverFactory> solvers;
  return solvers;
}
}  // namespace

// ---- registry ----------------------------------------------------------------

bool RegisterSolver(const std::string& miniGame, SolverFactory factory) {
  // An empty std::function would throw only later, when CreateSolver calls it, so it is refused
  // here.
  if (miniGame.empty() || !factory) {
    platform::log::Error("Solver: a solver needs a mini-game name and a factory");
    return false;
  }
  if (!Registry().emplace(miniGame, std::move(factory)).second) {
    platform::log::Error("Solver: \"" + miniGame + "\" has a solver already; the second is ignored");
    return false;
  }
  return true;
}

std::string MiniGameName(const std::string& levelName) {
  // Only the last underscore cuts: "Ball_Drop_3" gives "Ball_Drop". "_3" gives an empty name,
  // which can never have a solver.
  size_t cut = levelName.rfind('_');
  return cut == std::string::npos ? levelName : levelName.substr(0, cut);
}

std::vector<std::string> LevelsOf(const std::string& miniGame) {
  std::vector<std::string> levels;
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    const std::string name = std::filesystem::path(engine::SceneManager::GetScenePathByBuildIndex(i)).stem().string();
    if (MiniGameName(name) == miniGame) levels.push_back(name);
  }
  return levels;
}

bool HasSolver(const std::string& levelName) { return Registry().count(MiniGameName(levelName)) > 0; }

Solver* CreateSolver(const std::string& levelName, engine::GameObject& host) {
  auto it = Registry().find(MiniGameName(levelName));
  if (it == Registry().end()) {
    platform::log::Warning("Solver: no solver for level \"" + levelName + "\" (mini-game \"" +
                           MiniGameName(levelName) + "\")");
    return nullptr;
  }
  return it->second(host);
}

std::vector<std::string> SolverNames() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Registry()) names.push_back(name);
  return names;
}

void LogSolverForWrongGame(const std::string& solver, const BaseGame& game) {
  platform::log::Warning("Solver: " + solver + " cannot play " + game.GetGameObject()->GetName() +
                         " (" + game.GetTypeName() + ")");
}

// ---- playing -------------------------------------------------------------------

void Solver::Begin(BaseGame* game) {
  if (!game) return;
  // Must come before game_ changes: the old play stops and its pointer goes up before the new play
  // can press.
  Finish();
  game_ = game;
  routine_ = StartRoutine(Play(*game));
}

bool Solver::IsPlaying() const { return routine_.IsRunning(); }

void Solver::Update() {
  // Runs before routines resume in a frame, so a play never resumes on a
  // game that ended or was destroyed at the end of the last frame.
  BaseGame* game = game_.Get();
  // The second branch covers a play that returned by itself with the pointer still down.
  if (routine_.IsRunning() && (!game || game->HasEnd())) Finish();
  else if (!routine_.IsRunning() && held_) PointerUp(lastPosition_);
  // Steps even when no play runs, so a release queued just above still gets carried out.
  if (playWithKeys) keys_.Step();
}

void Solver::OnDisable() {
  // With keys, Finish may queue a release that no later Update would step; ReleaseAll then drops
  // the queue and lifts the keys directly.
  Finish();
  keys_.ReleaseAll();
}

void Solver::Finish() {
  routine_.Stop();
  if (held_) PointerUp(lastPosition_);
}

void Solver::PointerDown(engine::Vector2 screen) {
  if (playWithKeys) keys_.Down(screen);
  else engine::InputSystem::Current().InjectPointerDown(pointerId, screen);
  lastPosition_ = screen;
  held_ = true;
}

void Solver::PointerMove(engine::Vector2 screen) {
  if (playWithKeys) keys_.Move(screen);
  else engine::InputSystem::Current().InjectPointerMove(pointerId, screen);
  lastPosition_ = screen;
}

void Solver::PointerUp(engine::Vector2 screen) {
  if (playWithKeys) keys_.Up(screen);
  else engine::InputSystem::Current().InjectPointerUp(pointerId, screen);
  lastPosition_ = screen;
  held_ = false;
}

engine::Routine Solver::Tap(engine::Vector2 screen) {
  PointerDown(screen);
  co_await engine::NextFrame{};
  PointerUp(screen);
}

engine::Routine Solver::Drag(engine::Vector2 from, engine::Vector2 to, int frames) {
  PointerDown(from);
  const int steps = std::max(frames, 1);
  for (int i = 1; i <= steps; ++i) {
    co_await engine::NextFrame{};
    // Counting starts at 1 because the press already covers `from`. From x 0 to 100 in 4 frames,
    // the moves go to 25, 50, 75 and 100, and the release follows one frame later.
    PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  }
  co_await engine::NextFrame{};
  PointerUp(to);
}

engine::Vector2 Solver::ScreenPoint(engine::Vector3 world) {
  if (engine::Camera* camera = engine::Camera::Main()) {
    engine::Vector3 p = camera->WorldToScreenPoint(world);
    // Depth is dropped and nothing is clamped, so callers use InView to test the result.
    return {p.x, p.y};
  }
  const engine::Rect view = ViewRect();
  return {view.x + view.width * 0.5f, view.y + view.height * 0.5f};
}

engine::Rect Solver::ViewRect() {
  if (const engine::Camera* camera = engine::Camera::Main()) return camera->PixelRect();
  return {0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

bool Solver::InView(engine::Vector2 screen, float margin) {
  const engine::Rect view = ViewRect();
  // Edges count as inside: a view from 0 to 100 with margin 10 accepts 10 through 90.
  return screen.x >= view.x + margin && screen.y >= view.y + margin && screen.x <= view.x + view.width - margin &&
         screen.y <= view.y + view.height - margin;
}

bool Solver::SurfacePoint(engine::Vector2 screen, engine::Vector3& world) {
  engine::PointerEventData probe;
  probe.position = screen;
  std::vector<engine::RaycastResult> hits;
  engine::EventSystem::Current().RaycastAll(probe, hits);
  // On a miss `world` keeps the caller's value.
  if (hits.empty()) return false;
  world = hits.front().worldPosition;
  return true;
}

}  // namespace BaseGame
