/*
 * Implements a game that one press can win or lose, with parts that drive and observe it.
 * ScreenSurface offers its own object as a raycast hit and forwards the press to the Game beside
 * it, which takes the outcome from Script or the pointer position and calls SetWin or SetLose.
 * Calls, Script and the probe log are static and outlive any game, so tests use ResetRecords to
 * start empty. The registrations at the end supply the type names that LevelScene writes.
 */
#include "tests/support/tap_game/tap_game.h"

#include <cstdio>

namespace TapGame {

std::vector<Game::Call>& Game::Calls() {
  static std::vector<Call> calls;
  return calls;
}

std::deque<bool>& Game::Script() {
  static std::deque<bool> script;
  return script;
}

void Game::ResetRecords() {
  Calls().clear();
  Script().clear();
  ProbeItem::Log().clear();
}

std::string Game::Level() const {
  engine::Scene* scene = GetGameObject()->GetScene();
  return scene ? scene->GetName() : std::string();
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  Calls().push_back({"Begin", Level(), isRefresh});
}

void Game::EndGame(bool isRefresh) {
  GameBase::EndGame(isRefresh);
  Calls().push_back({"End", Level(), isRefresh});
}

void Game::OnPointerDown(engine::BaseEventData* data) {
  auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // An event rejected here neither counts as a tap nor uses up a Script entry.
  if (!pointer || !IsRunning()) return;
  ++taps;
  // On a screen 1000 wide, x = 499 wins and x = 500 loses, unless a Script entry replaces the
  // result.
  bool win = pointer->position.x < engine::Screen::Width() * 0.5f;
  if (!Script().empty()) {
    win = Script().front();
    Script().pop_front();
  }
  if (win) SetWin();
  else SetLose();
}

std::vector<std::string>& ProbeItem::Log() {
  static std::vector<std::string> log;
  return log;
}

namespace {
// Two decimals keep log entries easy to compare: a step of 0.02f is logged as "0.02".
std::string Step(float dt) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", dt);
  return text;
}
}  // namespace

void ProbeItem::BeginGame() {
  GameItem::BeginGame();
  Log().push_back(label + ":Begin");
}

void ProbeItem::EndGame() { Log().push_back(label + (GetGame() ? ":End owned" : ":End")); }

void ProbeItem::UpdateGame(float dt) {
  Log().push_back(label + ":Update " + Step(dt));
  if (deleteOnUpdate) Delete();
  if (!spawnOnUpdate.empty()) {
    GetGame()->AddObject(MakeProbe(spawnOnUpdate));
    // Cleared so that one setting adds one probe, not another on every update.
    spawnOnUpdate.clear();
  }
}

void ProbeItem::FixedUpdateGame(float dt) { Log().push_back(label + ":Fixed " + Step(dt)); }
void ProbeItem::LateUpdateGame(float dt) { Log().push_back(label + ":Late " + Step(dt)); }

ProbeItem* MakeProbe(const std::string& label, engine::Transform* parent) {
  auto* item = engine::GameObject::Create(label, parent)->AddComponent<ProbeItem>();
  item->label = label;
  return item;
}

engine::Routine Solver::Play(Game& game) {
  (void)game;
  // A quarter of the width lies in the winning half, but a waiting Script entry still decides the
  // outcome.
  co_await Tap({engine::Screen::Width() * 0.25f, engine::Screen::Height() * 0.5f});
}

void ScreenSurface::Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) {
  engine::RaycastResult hit;
  hit.gameObject = GetGameObject();
  hit.module = this;
  hit.screenPosition = eventData.position;
  results.push_back(hit);
}

void ScreenSurface::OnPointerDown(engine::PointerEventData& eventData) {
  if (auto* game = GetComponent<Game>()) game->OnPointerDown(&eventData);
}

std::string LevelScene(const std::string& mode, int completeScore, int colorId) {
  // LevelScene("SCORE", 3, 2) writes "GameMode": "SCORE", "CompleteScore": 3 and "colorId": 2. The
  // mode goes in unescaped, so it must not contain quotes or backslashes.
  return R"({ "objects": [ { "name": "Level", "components": [
    { "type": "TapGame.Game", "GameMode": ")" + mode + R"(", "CompleteScore": )" + std::to_string(completeScore) +
         R"(, "colorId": )" + std::to_string(colorId) + R"( },
    { "type": "TapGame.ScreenSurface" } ] } ] })";
}

}  // namespace TapGame

// The type and field names here must stay equal to the strings in LevelScene's JSON.
DW_REGISTER_COMPONENT(TapGame::Game, "TapGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("colorId", &TapGame::Game::colorId);
  t.Method("OnPointerDown", &TapGame::Game::OnPointerDown);
}
DW_REGISTER_COMPONENT(TapGame::GameItem, "TapGame.GameItem") { BaseGame::DescribeGameItem(t); }
DW_REGISTER_COMPONENT(TapGame::ProbeItem, "TapGame.ProbeItem") {
  t.Base<TapGame::GameItem>();
  t.Field("label", &TapGame::ProbeItem::label);
}
DW_REGISTER_COMPONENT(TapGame::ScreenSurface, "TapGame.ScreenSurface") {}

DW_REGISTER_SOLVER("TapGame", TapGame::Solver);
