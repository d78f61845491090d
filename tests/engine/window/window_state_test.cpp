// What the window keeps for the game: whether it runs (focus and
// visibility reaching the components through the world), and the size and
// place remembered between runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/window.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

namespace {

// Records what the world tells its components.
struct Listener : engine::Component {
  std::vector<std::string> heard;
  void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { heard.push_back(focused ? "focus" : "blur"); }
};

TEST(ActivityTracker, LosingFocusOrBeingHiddenPausesTheGameOnce) {
  engine::World world;
  auto* listener = engine::GameObject::Create("listener")->AddComponent<Listener>();
  engine::ActivityTracker tracker;
  auto send = [&](Uint8 event) { tracker.OnWindowEvent(event, world); };

  send(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(world.paused);
  EXPECT_FALSE(world.focused);
  send(SDL_WINDOWEVENT_FOCUS_LOST);  // said twice, told once
  send(SDL_WINDOWEVENT_MINIMIZED);   // already paused
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(world.paused) << "still minimised";
  send(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(world.paused);
  send(SDL_WINDOWEVENT_HIDDEN);
  send(SDL_WINDOWEVENT_SHOWN);
  send(SDL_WINDOWEVENT_MOVED);  // nothing to do with running
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"blur", "pause", "focus", "resume", "pause", "resume"}));
  EXPECT_FALSE(tracker.Paused());
}

class Placement : public ::testing::Test {
 protected:
  Placement() {
    sink_ = platform::log::AddSink([this](platform::log::Level level, std::string_view line) {
      if (level != platform::log::Level::Info) lines.emplace_back(line);
    });
  }
  ~Placement() override { platform::log::RemoveSink(sink_); }

  testsupport::TempFolder folder{"dw-window"};
  std::vector<std::string> lines;
  int sink_ = 0;
};

TEST_F(Placement, SavedSizeAndPlaceReadBack) {
  const std::string path = folder.Path("window.json");
  const engine::WindowPlacement cases[] = {
      {{700, 1000}, {-1200, 40}, true, false},  // a screen left of the main one
      {{360, 640}, {0, 0}, false, true},        // never placed, left in full screen
  };
  for (const engine::WindowPlacement& saved : cases) {
    ASSERT_TRUE(engine::SaveWindowPlacement(path, saved));
    EXPECT_EQ(engine::LoadWindowPlacement(path), saved);
  }
  EXPECT_EQ(engine::LoadWindowPlacement(folder.Path("none.json")), std::nullopt);
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(Placement, ADamagedFileIsIgnoredWithOneLine) {
  const char* damaged[] = {
      "",
      "{\"width\": 700,",
      "[700, 1000]",
      "{\"width\": \"700\", \"height\": 1000}",
      "{\"width\": 700}",
      "{\"width\": 20, \"height\": 30}",
      "{\"width\": 700, \"height\": 99999999999}",
      "{\"width\": 700.5, \"height\": 1000}",
      "{\"width\": 700, \"height\": 1000, \"x\": 5}",
      "{\"width\": 700, \"height\": 1000, \"fullscreen\": 1}",
      "\xff\xfe garbage",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    lines.clear();
    const std::string path = folder.Write("window.json", text);
    EXPECT_EQ(engine::LoadWindowPlacement(path), std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Window: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
  // Far bigger than any placement: refused before it is parsed.
  lines.clear();
  EXPECT_EQ(engine::LoadWindowPlacement(folder.Write("big.json", std::string(1 << 16, ' '))), std::nullopt);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
