#pragma once
// What the donut-colour tests share: a game built from a picture of its pegs
// (colour ids bottom first), a score channel with a tally, and frames of
// 1/64 s, exact in binary, so the routines' waits end on known frames.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "src/core/events/events.h"
#include "src/games/DonutColorGame/DonutColorGame.h"
#include "tests/support/support.h"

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
    content_.Resource("Test/Score", R"({"type": "IntEvent"})");
    content_.Resource("Test/Burst", R"({"name": "Burst"})");
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~DonutTest() override {
    HapticFeedback::SetObserver(nullptr);
    if (channel_ && tally) channel_->UnregisterListener(tally);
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
  testsupport::ContentFolder content_;
  std::unique_ptr<engine::Prefab> prefab_;
  IntEvent* channel_ = nullptr;
};

}  // namespace donuttest
