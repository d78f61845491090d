#pragma once
// What the donut-colour tests share: a game built from a picture of its pegs
// (colour ids bottom first), a score channel with a tally, and frames of
// 1/64 s, exact in binary, so the routines' waits end on known frames.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "src/core/events/events.h"
#include "src/games/DonutColorGame/DonutColorGame.h"

namespace donuttest {

using DonutColorGame::BobItem;
using DonutColorGame::DonutItem;
using DonutColorGame::Game;
using Pegs = std::vector<std::vector<int>>;

constexpr double DT = 1.0 / 64;

// Adds up what the game raises on its score channel.
class ScoreTally : public EventReceiver<int> {
 public:
  int total = 0;
  int raises = 0;
  void OnEventRaised(const int& value) override {
    total += value;
    ++raises;
  }
};

class DonutTest : public ::testing::Test {
 protected:
  DonutTest() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("dw-donut-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    previousRoot_ = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(root_.string());
    Write("resources/Test/Score.json", R"({"type": "IntEvent"})");
    Write("resources/Test/Burst.json", R"({"name": "Burst"})");
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~DonutTest() override {
    HapticFeedback::SetObserver(nullptr);
    if (channel_ && tally) channel_->UnregisterListener(tally);
    engine::AssetDatabase::SetRoot(previousRoot_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void Write(const std::string& relative, const std::string& text) {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // A level of pegs 4 units apart along x; peg i holds the colours of
  // pegs[i], bottom first (listed top first under its donut node, as
  // content does). Returns null when the content was refused.
  Game* Make(const Pegs& pegs, int totalColor) {
    std::string children, bobs;
    for (size_t i = 0; i < pegs.size(); ++i) {
      const std::string name = "Peg " + std::to_string(i);
      std::string donuts;
      for (auto c = pegs[i].rbegin(); c != pegs[i].rend(); ++c) {
        if (!donuts.empty()) donuts += ", ";
        donuts += R"({"name": "Donut )" + std::to_string(*c) +
                  R"(", "components": [{"type": "DonutColorGame.DonutItem", "ColorID": )" + std::to_string(*c) + "}]}";
      }
      if (!children.empty()) children += ", ";
      children += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(4 * i) +
                  R"(, 0, 1], "components": [{"type": "DonutColorGame.BobItem", "BobID": )" + std::to_string(i) +
                  R"(, "donutNode": ")" + name + R"(/Donuts"}], "children": [{"name": "Donuts", "position": [0, 23, 0], "children": [)" +
                  donuts + "]}]}";
      if (!bobs.empty()) bobs += ", ";
      bobs += "\"" + name + "\"";
    }
    const std::string text = R"({"name": "Level", "children": [)" + children +
                             R"(], "components": [{"type": "DonutColorGame.Game", "ScoreEvent": "Test/Score", "gatheredBurst": "Test/Burst", "totalColor": )" +
                             std::to_string(totalColor) + R"(, "_bobItem": [)" + bobs + "]}]}";
    prefab_ = engine::content::ParsePrefab(text, "level.json");
    if (!prefab_) return nullptr;
    engine::GameObject* level = engine::Instantiate(prefab_.get());
    game = level ? level->GetComponent<Game>() : nullptr;
    if (game && (channel_ = game->ScoreEvent.Get())) {
      tally = level->AddComponent<ScoreTally>();
      channel_->RegisterListener(tally);
    }
    return game;
  }

  // The first frame (the start step), then the game view's begin.
  void Begin() {
    world.Step(DT);
    game->BeginGame(false);
  }
  int RunUntil(const std::function<bool()>& done, int frames = 1000) {
    int used = 0;
    for (; used < frames && !done(); ++used) world.Step(DT);
    return used;
  }
  void Run(double seconds) { world.Run(static_cast<int>(seconds / DT + 0.5), DT); }
  // A tap and everything it starts, until taps are taken again or the game ends.
  void Tap(int peg) {
    game->OnTapID(peg);
    RunUntil([this] { return game->canTap || game->HasEnd(); });
  }
  // Lift from one peg and drop on another, each tap settled.
  void Play(int from, int to) {
    Tap(from);
    Tap(to);
  }

  Pegs Colors() const { return game->GetBoard().Pegs(); }

  engine::World world{engine::WorldOptions{true, 11}};
  Game* game = nullptr;
  ScoreTally* tally = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  std::filesystem::path root_;
  std::string previousRoot_;
  std::unique_ptr<engine::Prefab> prefab_;
  IntEvent* channel_ = nullptr;
};

}  // namespace donuttest
