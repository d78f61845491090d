// Keys and pads on the game's screens: Tab walks the settings screen's
// buttons in reading order and wraps, skipping a hidden one; Return opens the
// controls screen, which lists the controls table's bindings in the current
// language; Escape closes the screen on top and nothing below the game view.

#include <algorithm>

#include "src/ui/screens/controls.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

class KeysOnScreens : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_TRUE(LoadLanguage("EN"));
  }
  void Key(engine::KeyCode key) {
    engine::InputSystem::Current().InjectKey(key, true);
    Frames(1);
    engine::InputSystem::Current().InjectKey(key, false);
    Frames(1);
  }
  std::string Focused() {
    engine::Selectable* s = engine::UISystem::Current().KeyFocus();
    return s ? s->GetGameObject()->GetName() : "";
  }
  // Tab until `name` has the focus; false when a whole round does not reach it.
  bool TabTo(const std::string& name) {
    for (int i = 0; i < 30 && Focused() != name; ++i) Key(engine::KeyCode::Tab);
    return Focused() == name;
  }
  template <class V>
  bool Shows() {
    return StepUntil([&] { return manager->IsReady() && manager->GetActiveView<V>(UILayer::FOREGROUND) != nullptr; });
  }
  template <class V>
  bool Gone() {
    return StepUntil([&] { return manager->IsReady() && manager->GetActiveView<V>(UILayer::FOREGROUND) == nullptr; });
  }
};

TEST_F(KeysOnScreens, TabWalksTheSettingsButtonsTopDownAndWrapsSkippingAHiddenOne) {
  ASSERT_NE(PushAs<SettingView>("UI/Views/Setting"), nullptr);
  // The first key in a menu puts the focus on its first button: the close button, top right.
  Key(engine::KeyCode::Tab);
  std::vector<std::string> order{Focused()};
  for (int i = 0; i < 20; ++i) {
    Key(engine::KeyCode::Tab);
    if (Focused() == order.front()) break;
    order.push_back(Focused());
  }
  ASSERT_EQ(order.front(), "CloseButton");
  auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  for (const char* name : {"MusicSwitch", "SoundSwitch", "LanguageButton", "ChatButton", "ControlsButton"})
    ASSERT_LT(at(name), long(order.size())) << name << " is not in the order";
  EXPECT_LT(at("MusicSwitch"), at("SoundSwitch"));
  EXPECT_LT(at("SoundSwitch"), at("LanguageButton"));
  EXPECT_LT(at("LanguageButton"), at("ChatButton"));
  EXPECT_LT(at("ChatButton"), at("ComfortButton"));
  EXPECT_LT(at("ComfortButton"), at("ControlsButton"));
  EXPECT_EQ(Focused(), "CloseButton") << "after the last button the focus wraps to the first";

  // Shift+Tab from the first goes round to the last.
  engine::InputSystem::Current().InjectKey(engine::KeyCode::LeftShift, true);
  Key(engine::KeyCode::Tab);
  engine::InputSystem::Current().InjectKey(engine::KeyCode::LeftShift, false);
  Frames(1);
  EXPECT_EQ(Focused(), order.back());

  // A hidden button is no stop.
  ASSERT_TRUE(TabTo("LanguageButton"));
  engine::Selectable* chat = nullptr;
  for (engine::Selectable* s : engine::UISystem::Current().FocusOrder())
    if (s->GetGameObject()->GetName() == "ChatButton") chat = s;
  ASSERT_NE(chat, nullptr);
  chat->GetGameObject()->SetActive(false);
  Key(engine::KeyCode::Tab);
  EXPECT_EQ(Focused(), "ComfortButton") << "the row under the chat button reads left to right";
  EXPECT_NE(engine::UISystem::Current().FocusRingRect(), std::nullopt) << "the ring shows while the keys are in use";
}

TEST_F(KeysOnScreens, TheControlsButtonOpensTheBindingsAndEscapeGoesBackOneScreenAtATime) {
  ASSERT_NE(PushAs<SettingView>("UI/Views/Setting"), nullptr);
  ASSERT_TRUE(TabTo("ControlsButton"));
  Key(engine::KeyCode::Return);
  ASSERT_TRUE(Shows<ControlsView>());
  auto* view = manager->GetActiveView<ControlsView>(UILayer::FOREGROUND);

  // One line per row of the table, each with its keys, its text translated.
  const ControlsTable* table = ControlsTable::Load();
  ASSERT_NE(table, nullptr);
  const std::vector<ControlsTable::Row> rows = table->Rows();
  ASSERT_EQ(view->Lines().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& line = view->Lines()[i];
    EXPECT_EQ(line.substr(0, line.find('|')), rows[i].action);
    EXPECT_GT(line.size(), rows[i].action.size() + 1) << rows[i].action << " lists no key";
    EXPECT_NE(Localization::GetTextWithID(rows[i].action), rows[i].action) << rows[i].action << " has no English text";
  }
  const std::string move = view->Lines().front();
  for (const char* part : {"\u2190", "\u2192", "\u271A\u2191", "Left stick"})
    EXPECT_NE(move.find(part), std::string::npos) << part << " missing from " << move;
  EXPECT_NE(view->Lines()[1].find("Space"), std::string::npos);
  EXPECT_NE(view->Lines()[1].find("\u24B6"), std::string::npos) << "the pad's A";

  Key(engine::KeyCode::Escape);
  ASSERT_TRUE(Gone<ControlsView>());
  EXPECT_NE(manager->GetActiveView<SettingView>(UILayer::FOREGROUND), nullptr) << "back closes only the top screen";
  Key(engine::KeyCode::PadB);
  EXPECT_TRUE(Gone<SettingView>());
}

TEST_F(KeysOnScreens, TheTablesBindingsAreThoseOfItsMiniGame) {
  const ControlsTable* table = ControlsTable::Load();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->BindingsOf("NoSuchGame").empty());
  for (const ControlsTable::GameControls& game : table->games) {
    const std::vector<engine::DirectBinding> bindings = table->BindingsOf(game.miniGame);
    ASSERT_EQ(bindings.size(), game.bindings.size()) << game.miniGame;
    for (const engine::DirectBinding& b : bindings) {
      // The keys steer and press the cursor in every game, so a binding must not take them.
      const engine::NavigationKeys& k = table->cursor.keys;
      for (const auto* keys : {&k.left, &k.right, &k.up, &k.down, &k.press})
        EXPECT_EQ(std::count(keys->begin(), keys->end(), b.key), 0) << game.miniGame << " binds a navigation key";
      EXPECT_TRUE(b.at.x >= 0 && b.at.x <= 1 && b.at.y >= 0 && b.at.y <= 1) << game.miniGame;
    }
  }
}

}  // namespace
}  // namespace screenstest
