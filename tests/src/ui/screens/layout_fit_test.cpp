// The shipped screens as laid out at the reference resolution: no button of
// one screen lies under a button of a screen stacked on it, and every text
// fits its box in every shipped language, the texts filled in at run time
// (each packaged level's name, hint and end text, every congratulation, the
// percent line) included.

#include <algorithm>
#include <sstream>

#include "engine/render/render.h"
#include "engine/ui/ui_internal.h"
#include "platform/fs/fs.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "src/ui/screens/screen_support.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// The views the game stacks on each other, and the ones it shows alone.
const char* const VIEWS[] = {"UI/Views/Game",    "UI/Views/Result", "UI/Views/Splash",        "UI/Views/Debug",
                             "UI/Views/Setting", "UI/Views/Rate",   "UI/Views/LanguagesView", "UI/Views/Update",
                             "UI/Views/ATTView"};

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

  // The ink block of a text as the UI lays it out: its size at the size best
  // fit chose, placed in its box by its alignment, in canvas units.
  static engine::Rect Drawn(engine::Text& text) {
    const engine::Rect box = CanvasRect(&text);
    const int size = text.fontSize;
    if (text.DisplayedFontSize() > 0) text.fontSize = text.DisplayedFontSize();
    const bool wrap = text.horizontalOverflow == engine::HorizontalWrapMode::Wrap;
    const engine::Vector2 need = text.GetPreferredSize(wrap ? box.width : 0.0f);
    text.fontSize = size;
    const int a = static_cast<int>(text.alignment);
    const float ax = 0.5f * float(a % 3), ay = 1.0f - 0.5f * float(a / 3);
    return {box.x + (box.width - need.x) * ax, box.y + (box.height - need.y) * ay, need.x, need.y};
  }

  // How far the ink of a text reaches past its box, across and down (0 when it fits).
  static engine::Vector2 Overflow(engine::Text& text) {
    const engine::Rect ink = Drawn(text), box = CanvasRect(&text);
    const float across = std::max({0.0f, box.x - ink.x, ink.x + ink.width - box.x - box.width});
    const float down = std::max({0.0f, box.y - ink.y, ink.y + ink.height - box.y - box.height});
    return {across, down};
  }

  static void ShowAllParts(const UIView* view) {
    for (engine::Transform* t : view->GetGameObject()->GetComponentsInChildren<engine::Transform>(true))
      if (!t->GetGameObject()->IsActiveSelf()) t->GetGameObject()->SetActive(true);
  }

  // A line when the text set from `key` leaves its box.
  static void CheckKeyText(engine::Text* text, const std::string& key, const std::string& language,
                           std::vector<std::string>& faults) {
    constexpr float SLACK = 0.5f;
    const engine::Vector2 over = Overflow(*text);
    if (over.x <= SLACK && over.y <= SLACK) return;
    std::ostringstream line;
    line << key << " in " << language << " overflows " << PathOf(text->GetGameObject()) << " by " << over.x
         << " across and " << over.y << " down (at size " << text->DisplayedFontSize() << "): \"" << text->text << "\"";
    faults.push_back(line.str());
  }

  // Lines for each text of the view (hidden parts shown) whose ink leaves its
  // box, leaves its button, or runs into another text of the same button.
  void CheckTexts(const UIView* view, const std::string& language, std::vector<std::string>& faults) {
    engine::GameObject* root = view->GetGameObject();
    ShowAllParts(view);
    for (auto* label : root->GetComponentsInChildren<AutoLoadLocalizationUGUI>(true)) label->UpdateLocalization();
    for (auto* font : root->GetComponentsInChildren<AutoLoadFontUGUI>(true)) font->UpdateFont();
    engine::UISystem::Current().BuildFrame();
    // Half a unit of slack for rounding to whole pixels.
    constexpr float SLACK = 0.5f;
    const auto fault = [&](engine::Text* text, const std::string& what) {
      std::ostringstream line;
      const engine::Rect ink = Drawn(*text);
      line << language << " " << PathOf(text->GetGameObject()) << " \"" << text->text << "\" (" << ink.width << " x "
           << ink.height << " at size " << text->DisplayedFontSize() << ") " << what;
      faults.push_back(line.str());
    };
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
      if (text->text.empty()) continue;
      const engine::Rect ink = Drawn(*text), box = CanvasRect(text);
      if (!Contains(Inset(box, SLACK), ink)) fault(text, "leaves its box");
      const engine::Button* button = text->GetGameObject()->GetComponentInParent<engine::Button>();
      if (!button) continue;
      if (!Contains(Inset(CanvasRect(button), SLACK), ink)) fault(text, "leaves its button");
      for (engine::Text* other : button->GetGameObject()->GetComponentsInChildren<engine::Text>(true))
        if (other != text && other < text && !other->text.empty() && Overlap(Inset(ink, -SLACK), Drawn(*other)))
          fault(text, "runs into " + PathOf(other->GetGameObject()));
    }
  }
};

TEST_F(ShippedLayouts, EveryTextFitsItsBoxInEveryLanguage) {
  // The views are pushed once and re-translated for each language, as the game does.
  std::vector<UIView*> views;
  for (const char* path : VIEWS) {
    UIView* view = Push(path, UILayer::FOREGROUND);
    ASSERT_NE(view, nullptr) << path;
    views.push_back(view);
  }
  std::vector<std::string> faults;
  for (const char* language : LANGUAGE_CODES) {
    ASSERT_TRUE(LoadLanguage(language)) << language;
    Frames(1);
    for (const UIView* view : views) CheckTexts(view, language, faults);
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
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

TEST_F(ShippedLayouts, EveryRunTimeTextFitsItsBoxInEveryLanguage) {
  const std::vector<std::string> levels = PackagedLevels();
  ASSERT_FALSE(levels.empty()) << "the packaged configuration lists no level or cannot be read";
  auto* game = PushAs<GameView>("UI/Views/Game");
  auto* result = PushAs<ResultView>("UI/Views/Result");
  ASSERT_NE(game, nullptr);
  ASSERT_NE(result, nullptr);
  ShowAllParts(game);
  ShowAllParts(result);
  engine::Text* name = game->dialogContent.Get();
  engine::Text* hint = game->lHint.Get();
  engine::Text* end = result->endContent.Get();
  engine::Text* congratulation = result->congrateContent.Get();
  engine::Text* percent = result->l_smarter.Get();
  ASSERT_TRUE(name && hint && end && congratulation && percent) << "a run-time text is not wired in its view";

  std::vector<std::string> faults;
  const auto check = [&](engine::Text* text, const std::string& key, const std::string& language) {
    CheckKeyText(text, key, language, faults);
  };
  for (const char* language : LANGUAGE_CODES) {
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
