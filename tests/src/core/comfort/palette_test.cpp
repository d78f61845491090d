// The colour-blind palette: it swaps the drawn colours of what carries
// meaning in the colour games, keeps them apart, changes no material, and a
// palette file that cannot be used swaps nothing with one log line.

#include <gtest/gtest.h>

#include <set>

#include "engine/render/render.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/core/comfort/comfort.h"
#include "tests/support/support.h"

namespace {

class Palette : public ::testing::Test {
 protected:
  Palette() { guard_.UseAssetRoot(platform::fs::AssetsPath()); }
  // Comfort keeps the applied setting outside the fixture, so without this a palette switched on
  // here would carry over into later tests.
  ~Palette() override { Comfort::Reset(); }

  static void ColorBlind(bool on) {
    ComfortSetting setting;
    setting.colorBlind = on;
    Comfort::Apply(setting);
  }

  // Declared before the world and so destroyed after it: whatever state the guard puts back
  // changes only once the world is gone.
  testsupport::StateGuard guard_;
  engine::World world_;
};

TEST_F(Palette, SwapsTheColoursThatCarryMeaningAndKeepsThemApart) {
  // The colours each game tells apart, by their materials.
  const std::vector<std::vector<std::string>> games = {
      {"DonutColorGame/Materials/IcingBlueberry", "DonutColorGame/Materials/IcingLemon", "DonutColorGame/Materials/IcingMint",
       "DonutColorGame/Materials/IcingStrawberry", "DonutColorGame/Materials/IcingChocolate"},
      {"PullGame/Materials/Blueberry", "PullGame/Materials/Grape", "PullGame/Materials/Lemon", "PullGame/Materials/Mint",
       "PullGame/Materials/Orange", "PullGame/Materials/Strawberry"},
      {"ConnectGame/Materials/Cherry", "ConnectGame/Materials/Caramel", "ConnectGame/Materials/Mint",
       "ConnectGame/Materials/Icing", "ConnectGame/Materials/Lemon", "ConnectGame/Materials/Grape",
       "ConnectGame/Materials/Berry", "ConnectGame/Materials/Cocoa"},
  };
  // Opened before the palette loads, so the last check covers warnings from loading as well as
  // from drawing.
  platform::log::Capture log;
  ColorBlind(true);
  engine::RenderSystem& render = engine::RenderSystem::Current();
  ASSERT_FALSE(render.ColorSwaps().empty());
  for (const auto& game : games) {
    // Starts empty for each game: two games may share a drawn colour, but within one game a repeat
    // makes the insert below fail.
    std::set<std::string> drawn;
    int swapped = 0;
    for (const std::string& path : game) {
      SCOPED_TRACE(path);
      engine::Material* material = engine::Resources::Load<engine::Material>(path);
      ASSERT_NE(material, nullptr);
      const engine::Color before = material->color;
      const engine::Color shown = render.DrawnColor(material->color);
      swapped += !(shown == before);
      EXPECT_EQ(material->color, before) << "the material itself keeps its colour";
      EXPECT_TRUE(drawn.insert(shown.ToHex()).second) << shown.ToHex() << " is drawn for two colours of one game";
    }
    // With five icings at least four must change, with eight pieces at least seven. A palette that
    // misses more than one material fails here even if the drawn colours all differ.
    EXPECT_GE(swapped, static_cast<int>(game.size()) - 1) << "at most the dark one stays as it was";
  }
  // A colour that means nothing is drawn as it is, and switching off undoes it all.
  EXPECT_EQ(render.DrawnColor(*engine::Color::FromHex("#FFF4E0")), *engine::Color::FromHex("#FFF4E0"));
  const engine::Color strawberry = engine::Resources::Load<engine::Material>("DonutColorGame/Materials/IcingStrawberry")->color;
  EXPECT_EQ(render.DrawnColor(strawberry).ToHex(), engine::Color::FromHex("#CC79A7")->ToHex());
  ColorBlind(false);
  EXPECT_TRUE(render.ColorSwaps().empty());
  EXPECT_EQ(render.DrawnColor(strawberry), strawberry);
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(Palette, AFileThatCannotBeUsedSwapsNothingWithOneLine) {
  // In the third case the first entry is good and the second is not, so a reader that added swaps
  // while parsing would leave one behind. The list counts as a whole or not at all.
  const std::pair<const char*, const char*> cases[] = {
      {"not JSON", "{\"swaps\": ["},
      {"no list", R"({"swaps": {"from": "#E23B3B"}})"},
      {"a bad colour", R"({"swaps": [{"from": "#E23B3B", "to": "#D55E00"}, {"from": "red", "to": "#D55E00"}]})"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    testsupport::TempFolder assets("dw-palette");
    assets.Write(std::string("resources/") + Comfort::PALETTE_PATH + ".json", text);
    guard_.UseAssetRoot(assets.Path());
    platform::log::Capture log;
    // From the second case on the option is already on, so this works only if applying the same
    // setting reads the file again. The capture is new for each case and holds that case's line
    // alone.
    ColorBlind(true);
    EXPECT_TRUE(engine::RenderSystem::Current().ColorSwaps().empty());
    const auto lines = log.AtLeast(platform::log::Level::Warning);
    // A wrong count must stop the test here, as the lines below read the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[Comfort]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(Comfort::PALETTE_PATH), std::string::npos) << lines[0];
  }
}

}  // namespace
