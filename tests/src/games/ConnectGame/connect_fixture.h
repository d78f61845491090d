#pragma once
// What the connect tests share: the packaged assets with the packaged sound
// system in a fresh world of fixed 20 ms frames, a fresh data folder, and
// games built either from a picture of their board over the packaged tile
// template or from a shipped level scene.
//
// Board pictures list rows top first; each character is a cell: a digit is
// that candy, '.' an empty cell ({"01.", "1.0"}).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/ConnectGame/ConnectGame.h"

namespace connecttest {

using ConnectGame::Board;
using ConnectGame::BoardItem;
using ConnectGame::Cell;
using ConnectGame::Game;

constexpr double DT = 0.02;

inline Board Picture(const std::vector<std::string>& rows) {
  std::vector<std::vector<int>> ids;
  for (const std::string& row : rows) {
    ids.emplace_back();
    for (char c : row) ids.back().push_back(c == '.' ? Board::EMPTY : c - '0');
  }
  return Board::FromRows(ids);
}

// Records every value raised on a channel, and whether the game had been
// won when it was raised.
class ScoreRecorder : public EventReceiver<int> {
 public:
  engine::Ref<Game> game;
  std::vector<int> values;
  std::vector<bool> wonAtRaise;
  void OnEventRaised(const int& value) override {
    values.push_back(value);
    wonAtRaise.push_back(game && game->HasWon());
  }
};

class ConnectTest : public ::testing::Test {
 protected:
  ConnectTest() {
    std::string pattern = ::testing::TempDir() + "dw-connect-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    data_ = pattern;
    platform::fs::SetPersistentDataPath(data_);
    platform::kv::ResetDefault();
    previousRoot_ = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
    NewWorld();
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~ConnectTest() override {
    HapticFeedback::SetObserver(nullptr);
    world_.reset();
    engine::AssetDatabase::SetRoot(previousRoot_);
    platform::kv::ResetDefault();
    platform::fs::SetPersistentDataPath("");
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  void NewWorld() {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 3});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
  }

  // A game over the packaged tile template with the board of a picture,
  // built (creation) but not begun. completeScore < 0: the number of pairs.
  Game* Make(const std::vector<std::string>& rows, int completeScore = -1) {
    std::string lines;
    int candies = 0;
    for (const std::string& row : rows) {
      std::string items;
      for (char c : row) {
        if (!items.empty()) items += ", ";
        items += c == '.' ? "-1" : std::string(1, c);
        candies += c != '.';
      }
      if (!lines.empty()) lines += ", ";
      lines += "{\"Items\": [" + items + "]}";
    }
    const int score = completeScore < 0 ? candies / 2 : completeScore;
    const std::string text = R"({"name": "Level", "children": [{"name": "Board"}], "components": [{"type": "ConnectGame.Game",
        "tfBoad": "Board", "tileTemplate": "ConnectGame/Tile", "ScoreEvent": "ConnectGame/ScoreEvent",
        "CompleteScore": )" + std::to_string(score) + ", \"listLine\": [" + lines + "]}]}";
    prefab_ = engine::content::ParsePrefab(text, "level.json");
    if (!prefab_) return nullptr;
    engine::GameObject* level = engine::Instantiate(prefab_.get());
    game_ = level ? level->GetComponent<Game>() : nullptr;
    return game_;
  }

  // A shipped level scene, through its first frame; not begun.
  Game* Load(const std::string& level) {
    NewWorld();
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    return game_;
  }

  // The first frame (the start step), then the game view's begin.
  void Begin() {
    world_->Step(DT);
    game_->BeginGame(false);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }
  // Steps until `done` holds, at most `seconds`; whether it held.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += DT) {
      if (done()) return true;
      world_->Step(DT);
    }
    return done();
  }

  // A tap on a tile as its EventTrigger hands it over.
  void Click(int row, int column) {
    BoardItem* tile = game_->GetBoardItem(row, column);
    ASSERT_NE(tile, nullptr) << row << ", " << column;
    tile->OnClickMe();
  }

  // A real press and release on a tile's candy through the event system;
  // after it the tile has had its click, if it takes taps.
  void Tap(int row, int column) {
    const BoardItem* tile = game_->GetBoardItem(row, column);
    ASSERT_NE(tile, nullptr);
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(tile->spDisplay->GetTransform()->GetPosition());
    engine::InputSystem::Current().InjectPointerDown(0, {p.x, p.y});
    world_->Step(DT);
    engine::InputSystem::Current().InjectPointerUp(0, {p.x, p.y});
    world_->Step(DT);
  }

  ScoreRecorder* RecordScores() {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    recorder->game = game_;
    game_->ScoreEvent->RegisterListener(recorder);
    return recorder;
  }

  // Whether some effect player holds the clip of a sound id.
  static bool Played(SoundIDs id) {
    SoundSystem* sounds = SoundSystem::Instance();
    if (!sounds || !sounds->SfxPool()) return false;
    for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
    return false;
  }

  // The shipped connect levels, from the build list.
  static std::vector<std::string> Levels() {
    return BaseGame::LevelsOf("Connect");
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  std::unique_ptr<engine::Prefab> prefab_;
  std::string data_;
  std::string previousRoot_;
};

}  // namespace connecttest
