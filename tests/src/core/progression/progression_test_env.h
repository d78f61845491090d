#pragma once
// A GameApplication of its own per test, in a fresh data folder, with the
// hooks into later parts of the game empty again afterwards.

#include <string>
#include <vector>

#include "src/core/progression/progression.h"
#include "tests/src/core/core_test_env.h"

class ProgressionTest : public CoreTest {
 protected:
  ProgressionTest() { app = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>(); }
  ~ProgressionTest() override { GameApplication::Hooks() = {}; }

  // The unplayed levels in play order.
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (int i : app->levelIndices) names.push_back((*app->levelList)[static_cast<size_t>(i)]);
    return names;
  }

  std::string SaveFile() const { return DataFile(GameApplication::SAVED_FILE_NAME); }

  GameApplication* app = nullptr;
};
