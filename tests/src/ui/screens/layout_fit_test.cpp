// The shipped screens as laid out at the reference resolution: no button of
// one screen lies under a button of a screen stacked on it, and every text of
// every screen template (the views, the mini-games' HUDs, the shared parts
// and the ad screens) fits its box in every shipped language and the
// pseudo-locale, the texts filled in at run time (each packaged level's name,
// hint and end text, every congratulation, the percent line) included; and
// all of it again with the player's larger texts on.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/render.h"
#include "engine/ui/ui_internal.h"
#include "platform/fs/fs.h"
#include "src/core/comfort/comfort.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "src/ui/screens/screen_support.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// Every language a text must fit in: the shipped ones and the pseudo-locale,
// whose texts run 40 % longer than English.
std::vector<std::string> FitLanguages() {
  std::vector<std::string> languages(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end());
  languages.push_back(PSEUDO_LANGUAGE);
  return languages;
}

// The screen templates of a resource folder ("UI/Views"), as resource paths,
// in name order; shared assets kept beside them (an event channel) are not
// templates and are left out.
std::vector<std::string> Templates(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::fs::AssetsPath() + "/resources/" + folder, ec)) {
    if (entry.path().extension() != ".json") continue;
    const nlohmann::json j = nlohmann::json::parse(platform::fs::ReadFile(entry.path().string()).value_or(""), nullptr, false);
    if (j.is_object() && j.contains("type")) continue;
    paths.push_back(folder + "/" + entry.path().stem().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A screen under test: the template it came from and its root object.
struct Screen {
  std::string path;
  engine::GameObject* root = nullptr;
};

// The comfort options are the process's: a test that sets them puts them back.
struct ResetComfortAtEnd {
  ~ResetComfortAtEnd() { Comfort::Reset(); }
};

class ShippedLayouts : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // One canvas unit to a pixel, so texts are measured as they are composed.
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({0, 0, 1080, 1920});
  }

  static std::string PathOf(const engine::GameObject* object) {
    std::string path = object->GetName();
    for (const engine::Transform* t = object->GetTransform()->GetParent(); t; t = t->GetParent())
      path = t->GetGameObject()->GetName() + "/" + path;
    return path;
  }

  static engine::Rect CanvasRect(const engine::Component* c) {
    return c->GetGameObject()->GetComponent<engine::RectTransform>()->GetCanvasRect();
  }

  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }

  static engine::Rect Inset(const engine::Rect& r, float by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
  }
  static bool Contains(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  }

  static engine::Rect OwnRect(const engine::Component* c) {
    return c->GetGameObject()->GetComponent<engine::RectTransform>()->GetRect();
  }

  // The ink block of a text as the UI lays it out: its size at the size best
  // fit chose, placed in its box by its alignment, in the text's own units
  // (the units its font size is in, whatever the scale of its parents).
  static engine::Rect DrawnInOwnUnits(engine::Text& text) {
    const engine::Rect box = OwnRect(&text);
    const int size = text.fontSize;
    if (text.DisplayedFontSize() > 0) text.fontSize = text.DisplayedFontSize();
    const bool wrap = text.horizontalOverflow == engine::HorizontalWrapMode::Wrap;
    const engine::Vector2 need = text.GetPreferredSize(wrap ? box.width : 0.0f);
    text.fontSize = size;
    const int a = static_cast<int>(text.alignment);
    const float ax = 0.5f * float(a % 3), ay = 1.0f - 0.5f * float(a / 3);
    return {box.x + (box.width - need.x) * ax, box.y + (box.height - need.y) * ay, need.x, need.y};
  }

  // The same ink block in canvas units, scaled as the text's parents scale it.
  static engine::Rect Drawn(engine::Text& text) {
    const engine::Rect own = OwnRect(&text), canvas = CanvasRect(&text), ink = DrawnInOwnUnits(text);
    const float sx = own.width > 0.0f ? canvas.width / own.width : 0.0f;
    const float sy = own.height > 0.0f ? canvas.height / own.height : 0.0f;
    return {canvas.x + (ink.x - own.x) * sx, canvas.y + (ink.y - own.y) * sy, ink.width * sx, ink.height * sy};
  }

  // How far `ink` reaches past `box`, across and down (0 when it stays inside).
  static engine::Vector2 Overflow(const engine::Rect& ink, const engine::Rect& box) {
    const float across = std::max({0.0f, box.x - ink.x, ink.x + ink.width - box.x - box.width});
    const float down = std::max({0.0f, box.y - ink.y, ink.y + ink.height - box.y - box.height});
    return {across, down};
  }

  static void ShowAllParts(engine::GameObject* root) {
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true))
      if (!t->GetGameObject()->IsActiveSelf()) t->GetGameObject()->SetActive(true);
  }

  // One fault line: the screen, the object, the language, what is wrong and
  // by how many canvas units, then the text as drawn.
  static std::string FaultLine(const std::string& screen, engine::Text& text, const std::string& language,
                               const std::string& what, engine::Vector2 over) {
    std::ostringstream line;
    const engine::Rect ink = DrawnInOwnUnits(text);
    line << screen << ": " << PathOf(text.GetGameObject()) << " in " << language << " " << what << " by " << over.x
         << " across and " << over.y << " down (ink " << ink.width << " x " << ink.height << " at size "
         << text.DisplayedFontSize() << "): \"" << text.text << "\"";
    return line.str();
  }

  // Half a unit of slack for rounding to whole pixels.
  static constexpr float SLACK = 0.5f;
  static bool Over(engine::Vector2 over) { return over.x > SLACK || over.y > SLACK; }

  // A line when the text set from `key` leaves its box.
  static void CheckKeyText(const std::string& screen, engine::Text* text, const std::string& key,
                           const std::string& language, std::vector<std::string>& faults) {
    const engine::Vector2 over = Overflow(DrawnInOwnUnits(*text), OwnRect(text));
    if (Over(over)) faults.push_back(FaultLine(screen, *text, language, "overflows its box with " + key, over));
  }

  // Lines for each text of the screen (hidden parts shown) whose ink leaves
  // its box, leaves its button, or runs into another text of the same button.
  void CheckTexts(const Screen& screen, const std::string& language, std::vector<std::string>& faults) {
    ShowAllParts(screen.root);
    for (auto* label : screen.root->GetComponentsInChildren<AutoLoadLocalizationUGUI>(true)) label->UpdateLocalization();
    for (auto* font : screen.root->GetComponentsInChildren<AutoLoadFontUGUI>(true)) font->UpdateFont();
    engine::UISystem::Current().BuildFrame();
    for (engine::Text* text : screen.root->GetComponentsInChildren<engine::Text>(true)) {
      if (text->text.empty()) continue;
      // Against its own box in its own units: a part shown shrunk (a pop-in
      // animation at rest) still has to hold its text at full size.
      if (const engine::Vector2 over = Overflow(DrawnInOwnUnits(*text), OwnRect(text)); Over(over))
        faults.push_back(FaultLine(screen.path, *text, language, "leaves its box", over));
      const engine::Button* button = text->GetGameObject()->GetComponentInParent<engine::Button>();
      if (!button) continue;
      const engine::Rect ink = Drawn(*text);
      if (const engine::Vector2 over = Overflow(ink, CanvasRect(button)); Over(over))
        faults.push_back(FaultLine(screen.path, *text, language, "leaves its button", over));
      for (engine::Text* other : button->GetGameObject()->GetComponentsInChildren<engine::Text>(true)) {
        if (other == text || other > text || other->text.empty()) continue;
        const engine::Rect theirs = Drawn(*other);
        if (!Overlap(Inset(ink, -SLACK), theirs)) continue;
        const float across = std::min(ink.x + ink.width, theirs.x + theirs.width) - std::max(ink.x, theirs.x);
        const float down = std::min(ink.y + ink.height, theirs.y + theirs.height) - std::max(ink.y, theirs.y);
        faults.push_back(FaultLine(screen.path, *text, language, "runs into " + PathOf(other->GetGameObject()),
                                   {across, down}));
      }
    }
  }

  // Every screen template shown at once: the views and HUDs pushed as the
  // game pushes them, the shared parts and the ad screens each laid in a
  // full-screen holder on the foreground layer.
  std::vector<Screen> ShowEveryScreen() {
    std::vector<Screen> screens;
    for (const char* folder : {"UI/Views", "UI/HUD"}) {
      for (const std::string& path : Templates(folder)) {
        UIView* view = Push(path, UILayer::FOREGROUND);
        EXPECT_NE(view, nullptr) << path;
        if (view) screens.push_back({path, view->GetGameObject()});
      }
    }
    engine::Transform* layer = manager->LayerRoots[static_cast<int>(UILayer::FOREGROUND)].Get();
    EXPECT_NE(layer, nullptr);
    for (const char* folder : {"UI/Common", "UI/Screens", "Ads"}) {
      for (const std::string& path : Templates(folder)) {
        engine::Prefab* prefab = engine::Resources::LoadPrefab(path);
        EXPECT_NE(prefab, nullptr) << path;
        if (!prefab || !layer) continue;
        engine::GameObject* holder = engine::GameObject::Create(path, layer);
        auto* rect = holder->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0.0f, 0.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->sizeDelta = {0.0f, 0.0f};
        engine::GameObject* part = engine::Instantiate(prefab, holder->GetTransform());
        EXPECT_NE(part, nullptr) << path;
        if (part) screens.push_back({path, holder});
      }
    }
    Frames(1);
    return screens;
  }

  void CheckEveryScreenInEveryLanguage();
  void CheckEveryRunTimeTextInEveryLanguage();
};

// Every screen in every language, as the game shows them.
void ShippedLayouts::CheckEveryScreenInEveryLanguage() {
  // The screens are shown once and re-translated for each language, as the game does.
  const std::vector<Screen> screens = ShowEveryScreen();
  for (const char* expected : {"UI/Views/Game", "UI/Views/Result", "UI/Views/Setting", "UI/Views/LanguagesView",
                               "UI/Views/Rate", "UI/Views/Update", "UI/Views/ATTView", "UI/Views/Comfort", "UI/HUD/CatchThem", "UI/Screens/NumberPick",
                               "Ads/HouseAd"})
    EXPECT_TRUE(std::any_of(screens.begin(), screens.end(), [&](const Screen& s) { return s.path == expected; }))
        << expected << " is not among the screens checked";
  std::vector<std::string> faults;
  for (const std::string& language : FitLanguages()) {
    ASSERT_TRUE(LoadLanguage(language)) << language;
    Frames(1);
    for (const Screen& screen : screens) CheckTexts(screen, language, faults);
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(ShippedLayouts, EveryTextOfEveryScreenFitsItsBoxInEveryLanguage) { CheckEveryScreenInEveryLanguage(); }

// A player's larger texts: every text grows or, where it would not fit, is
// shrunk back to fit; none may leave its box.
TEST_F(ShippedLayouts, EveryTextOfEveryScreenFitsItsBoxInEveryLanguageWithLargerTexts) {
  const ResetComfortAtEnd reset;
  ComfortSetting larger;
  larger.largerTexts = true;
  Comfort::Apply(larger);
  ASSERT_FLOAT_EQ(engine::UISystem::Current().TextScale(), ComfortSetting::LARGER_TEXT_SCALE);
  CheckEveryScreenInEveryLanguage();
}

// The levels of the packaged default configuration; empty when it cannot be read.
std::vector<std::string> PackagedLevels() {
  try {
    std::optional<std::string> bytes = platform::fs::ReadFile(platform::fs::StreamingAssetsPath() + "/Config/data.bin");
    if (!bytes) return {};
    auto config = Utils::ConvertByteArrayToSerializeObject<Plimsa::GameConfig>(*bytes);
    return config.levelsData.value_or(std::vector<std::string>{});
  } catch (const std::exception&) {
    return {};
  }
}

// The texts filled in at run time, in every language.
void ShippedLayouts::CheckEveryRunTimeTextInEveryLanguage() {
  const std::vector<std::string> levels = PackagedLevels();
  ASSERT_FALSE(levels.empty()) << "the packaged configuration lists no level or cannot be read";
  auto* game = PushAs<GameView>("UI/Views/Game");
  auto* result = PushAs<ResultView>("UI/Views/Result");
  ASSERT_NE(game, nullptr);
  ASSERT_NE(result, nullptr);
  ShowAllParts(game->GetGameObject());
  ShowAllParts(result->GetGameObject());
  engine::Text* name = game->dialogContent.Get();
  engine::Text* hint = game->lHint.Get();
  engine::Text* end = result->endContent.Get();
  engine::Text* congratulation = result->congrateContent.Get();
  engine::Text* percent = result->l_smarter.Get();
  ASSERT_TRUE(name && hint && end && congratulation && percent) << "a run-time text is not wired in its view";

  std::vector<std::string> faults;
  const auto check = [&](engine::Text* text, const std::string& key, const std::string& language) {
    CheckKeyText(text == name || text == hint ? "UI/Views/Game" : "UI/Views/Result", text, key, language, faults);
  };
  for (const std::string& language : FitLanguages()) {
    ASSERT_TRUE(LoadLanguage(language)) << language;
    for (const std::string& level : levels) {
      const std::string key = screens::Upper(level);
      name->text = Localization::GetTextWithID(key);
      hint->text = Localization::GetTextWithID("HINT_" + key);
      result->ShowEndText("END_" + key);
      engine::UISystem::Current().BuildFrame();
      check(name, key, language);
      check(hint, "HINT_" + key, language);
      check(end, "END_" + key, language);
    }
    // The end of the list, and the widest percent the game shows.
    result->ShowEndText(GameView::END_OF_LIST_KEY);
    result->ShowPercent(95);
    engine::UISystem::Current().BuildFrame();
    check(end, GameView::END_OF_LIST_KEY, language);
    check(percent, "UI_SMART", language);
    for (int phrase = 1; phrase <= ResultView::MAX_PHRASE; ++phrase) {
      const std::string key = "ENDING_PHRASE_" + std::to_string(phrase);
      congratulation->text = Localization::GetTextWithID(key);
      engine::UISystem::Current().BuildFrame();
      check(congratulation, key, language);
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(ShippedLayouts, EveryRunTimeTextFitsItsBoxInEveryLanguage) { CheckEveryRunTimeTextInEveryLanguage(); }

TEST_F(ShippedLayouts, EveryRunTimeTextFitsItsBoxInEveryLanguageWithLargerTexts) {
  const ResetComfortAtEnd reset;
  ComfortSetting larger;
  larger.largerTexts = true;
  Comfort::Apply(larger);
  CheckEveryRunTimeTextInEveryLanguage();
}

TEST_F(ShippedLayouts, ResultButtonsLeaveTheGameViewButtonsUncovered) {
  ASSERT_TRUE(LoadLanguage("EN"));
  UIView* game = Push("UI/Views/Game");
  UIView* result = Push("UI/Views/Result");
  ASSERT_NE(game, nullptr);
  ASSERT_NE(result, nullptr);
  const auto buttons = [](const UIView* view) { return view->GetGameObject()->GetComponentsInChildren<engine::Button>(true); };
  const std::vector<engine::Button*> under = buttons(game), over = buttons(result);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(over.empty());
  for (const engine::Button* a : under)
    for (const engine::Button* b : over)
      EXPECT_FALSE(Overlap(CanvasRect(a), CanvasRect(b)))
          << PathOf(b->GetGameObject()) << " lies on " << PathOf(a->GetGameObject());
  // And within each screen no two buttons share a point.
  for (const auto& list : {under, over})
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j)
        EXPECT_FALSE(Overlap(CanvasRect(list[i]), CanvasRect(list[j])))
            << PathOf(list[i]->GetGameObject()) << " lies on " << PathOf(list[j]->GetGameObject());
}

}  // namespace
}  // namespace screenstest
