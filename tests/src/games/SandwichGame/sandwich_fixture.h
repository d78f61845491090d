#pragma once
// What the sandwich tests share: a content folder with slice templates of
// round heights, a game built from a picture of its grid, and swipes handed
// to the game the way the touch surface hands them over.
//
// Grid pictures list rows from row 0 (nearest the camera, lowest z) up;
// each character is a one-slice stack: 'B' bread (0.5 high), 'F' filling
// (0.25), 'M' filling (1.0), 'T' filling (2.0), '.' an empty cell. Frames are
// 1/64 s, exact in binary, so times and heights add up exactly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/games/SandwichGame/SandwichGame.h"
#include "tests/support/support.h"

namespace sandwichtest {

using SandwichGame::Game;
using SandwichGame::Slice;
using SandwichGame::Stack;
using State = SandwichGame::Game::State;

constexpr double DT = 1.0 / 64;

// Finds nothing: stands in for the raycaster that found the touch surface.
class SurfaceRaycaster : public engine::BaseRaycaster {
 public:
  void Raycast(engine::PointerEventData&, std::vector<engine::RaycastResult>&) override {}
};

class SandwichTest : public ::testing::Test {
 protected:
  SandwichTest() {
    WriteSlice("Bread", true, 0.5f);
    WriteSlice("Fill", false, 0.25f);
    WriteSlice("Medium", false, 1.0f);
    WriteSlice("Tall", false, 2.0f);
    Write("resources/Test/Plain.json", R"({"name": "Plain"})");
    surface_ = engine::GameObject::Create("Touch Surface");
    raycaster_ = surface_->AddComponent<SurfaceRaycaster>();
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~SandwichTest() override {
    HapticFeedback::SetObserver(nullptr);
  }

  void Write(const std::string& relative, const std::string& text) {
    content_.Write(relative, text);
  }
  void WriteSlice(const std::string& name, bool cap, float height) {
    Write("resources/Test/" + name + ".json", "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"SandwichGame.Slice\", \"isCap\": " +
                                                  (cap ? "true" : "false") + ", \"height\": " + std::to_string(height) + "}]}");
  }

  static std::string TemplateOf(char c) {
    switch (c) {
      case 'B': return "Test/Bread";
      case 'F': return "Test/Fill";
      case 'M': return "Test/Medium";
      case 'T': return "Test/Tall";
      default: return "";
    }
  }

  // Starting entries of a grid picture, in reading order.
  static std::string EntriesOf(const std::vector<std::string>& rows) {
    std::string entries;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c] == '.') continue;
        if (!entries.empty()) entries += ", ";
        entries += "{\"x\": " + std::to_string(r) + ", \"y\": " + std::to_string(c) + ", \"slice\": \"" +
                   TemplateOf(rows[r][c]) + "\"}";
      }
    return entries;
  }

  // Builds the game from its starting entries (JSON list items) and extra
  // game fields ("\"gridSize\": 2"); the drops are short unless the fields
  // say otherwise. Returns null when the content was refused.
  Game* MakeFromEntries(const std::string& entries, const std::string& fields = "") {
    if (game) engine::DestroyImmediate(game->GetGameObject());
    game = nullptr;
    std::string text = R"({"name": "Level", "children": [{"name": "Grid"}], "components": [{"type": "SandwichGame.Game",
        "autoAddSceneItems": false, "gridRoot": "Grid", "fallHeight": 0.5, "fallDelayGap": 0,)";
    if (!fields.empty()) text += fields + ",";
    text += "\"startingData\": [" + entries + "]}]}";
    auto prefab = engine::content::ParsePrefab(text, "level.json");
    if (!prefab) return nullptr;
    engine::GameObject* level = engine::Instantiate(prefab.get());
    game = level ? level->GetComponent<Game>() : nullptr;
    return game;
  }
  Game* Make(const std::vector<std::string>& rows, const std::string& fields = "") {
    return MakeFromEntries(EntriesOf(rows), fields);
  }

  // The first frame (the start step), then the game view's begin.
  void Begin() {
    world.Step(DT);
    game->BeginGame(false);
  }
  // Steps until `done` holds, at most `frames` frames; the frames used.
  int RunUntil(const std::function<bool()>& done, int frames = 2000) {
    int used = 0;
    while (used < frames && !done()) {
      world.Step(DT);
      ++used;
    }
    return used;
  }
  // Begins and lets every stack land.
  void BeginAndLand() {
    Begin();
    RunUntil([this] { return game->GetState() == State::IDLE; });
    ASSERT_EQ(game->GetState(), State::IDLE);
  }

  // A begin drag whose press hit lies `press` away from the centre of the
  // cell (row, column) and whose current hit lies `move` beyond the press
  // (world x and z; y is ignored).
  void SwipeAt(int row, int column, engine::Vector3 move, engine::Vector3 press = {0, 0, 0}) {
    engine::PointerEventData data;
    engine::RaycastResult hit;
    hit.gameObject = surface_;
    hit.module = raycaster_;
    hit.worldPosition = game->GetCellWorldPosition(row, column) + press;
    data.pointerPressRaycast = hit;
    hit.worldPosition += move;
    data.pointerCurrentRaycast = hit;
    game->OnBeginDrag(&data);
  }
  // A swipe from a cell towards a neighbour.
  void Swipe(int row, int column, int dRow, int dColumn) {
    SwipeAt(row, column, {0.3f * static_cast<float>(dColumn), 0, 0.3f * static_cast<float>(dRow)});
  }
  // A swipe and the flip it starts, until the game waits again or ends.
  void Flip(int row, int column, int dRow, int dColumn) {
    Swipe(row, column, dRow, dColumn);
    ASSERT_NE(game->GetState(), State::IDLE) << "the swipe was not taken";
    RunUntil([this] { return game->GetState() == State::IDLE || game->HasEnd(); });
  }

  // The slice templates' names of a stack, bottom first.
  static std::string Names(const Stack* stack) {
    std::string names;
    for (const engine::Ref<Slice>& s : stack->slices) {
      if (!names.empty()) names += " ";
      std::string name = s->GetGameObject()->GetName();
      if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
      names += name;
    }
    return names;
  }

  engine::World world{engine::WorldOptions{true, 11}};
  Game* game = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  testsupport::ContentFolder content_;
  engine::GameObject* surface_ = nullptr;
  SurfaceRaycaster* raycaster_ = nullptr;
};

}  // namespace sandwichtest
