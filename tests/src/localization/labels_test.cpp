/*
 * Checks the components that put localized texts and language fonts on world texts, on canvas
 * texts and on objects built from a prefab. The fixtures with a SetUp write small language files,
 * create a manager and load English. A language change then runs in a fixed order: LoadLanguage
 * replaces the texts, its callback runs in the next frame and notifies the hub, and the subscribed
 * components refresh themselves. Components subscribe in their first frame, so tests that rely on
 * the notification step the world once before changing the language.
 */
#include <gtest/gtest.h>

#include "tests/src/localization/localization_test_env.h"

namespace {

using l10n_test::LocalizationTest;
using l10n_test::STEP;

class WorldLabels : public LocalizationTest {
 protected:
  void SetUp() override {
    // UI_BLANK has only spaces here and nothing in French, two forms of a blank text. QUESTION
    // swaps its placeholders in French, which shows that the language file decides the order of
    // the values.
    WriteLanguage("EN", "UI_NEXT|Next\nUI_BLANK|   \nQUESTION|{0} + {1} = ?\n");
    WriteLanguage("FR", "UI_NEXT|Suivant\nUI_BLANK|\nQUESTION|{1} plus {0} ?\n");
    WriteLanguage("JP", "UI_NEXT|\xE6\xAC\xA1\xE3\x81\xB8\n");
    manager_ = MakeManager();
    ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  }

  // A text object with a label component wired to its own text.
  template <class Label>
  Label* MakeLabel(const std::string& key, const std::string& shown = "placeholder") {
    engine::GameObject* object = engine::GameObject::Create("Label " + key);
    auto* text = object->AddComponent<engine::TextMesh>();
    text->text = shown;
    auto* label = object->AddComponent<Label>();
    label->String_ID = key;
    label->UpdateText = text;
    // AddComponent has already enabled the label, before it had a key or a text, so it needs this
    // explicit refresh to show anything.
    label->UpdateLocalization();
    return label;
  }

  // What a language change does: load, then the hub's notification.
  void ChangeLanguage(const std::string& code) {
    // The callback runs inside the Step below, or at once if the code is already the current
    // language. A failed ASSERT leaves only this helper, so the calling test is marked as failed
    // but carries on.
    ASSERT_TRUE(manager_->LoadLanguage(code, false, [this] { hub_->DispatchLanguageChanged(); }));
    world_->Step(STEP);
  }

  // Reads the TextMesh on the label's own object, not the one wired in UpdateText. The reference
  // points into that component and ends with it.
  static const std::string& Shown(engine::Component* label) {
    return label->GetComponent<engine::TextMesh>()->text;
  }

  // Owned by its game object in the world, so it dangles once that object is destroyed.
  Localization* manager_ = nullptr;
};

TEST_F(WorldLabels, ShowTheirKeyTextAndFollowLanguageChanges) {
  auto* label = MakeLabel<AutoLoadLocalization>("UI_NEXT");
  EXPECT_EQ(Shown(label), "Next");
  world_->Step(STEP);  // first frame: subscribed
  ChangeLanguage("FR");
  EXPECT_EQ(Shown(label), "Suivant");
  ChangeLanguage("JP");
  EXPECT_EQ(Shown(label), "\xE6\xAC\xA1\xE3\x81\xB8");
}

TEST_F(WorldLabels, RefreshWhenEnabledAgain) {
  auto* label = MakeLabel<AutoLoadLocalization>("UI_NEXT");
  label->GetGameObject()->SetActive(false);
  ASSERT_TRUE(LoadAndWait(*manager_, "FR"));  // no notification reaches it
  // Enabling makes the label look its key up again; the hub was never told about French.
  label->GetGameObject()->SetActive(true);
  EXPECT_EQ(Shown(label), "Suivant");
}

TEST_F(WorldLabels, KeepWhatTheyShowWhenTheTextIsBlank) {
  auto* label = MakeLabel<AutoLoadLocalization>("UI_BLANK", "kept");
  EXPECT_EQ(Shown(label), "kept");
  // The lookup returns the key itself for a missing entry. That is not blank, so it replaces the
  // placeholder, unlike the blank text above.
  auto* missing = MakeLabel<AutoLoadLocalization>("UI_NOT_TRANSLATED");
  EXPECT_EQ(Shown(missing), "UI_NOT_TRANSLATED");  // a missing key shows the key
}

TEST_F(WorldLabels, WithoutAWiredTextTakeTheirOwnAndSaySo) {
  engine::GameObject* object = engine::GameObject::Create("Title");
  auto* text = object->AddComponent<engine::TextMesh>();
  auto* label = object->AddComponent<AutoLoadLocalization>();  // OnEnable: nothing wired, no key yet
  label->String_ID = "UI_NEXT";
  // With UpdateText empty the label searches its own object, uses the TextMesh found there and
  // logs the object's name.
  label->UpdateLocalization();
  EXPECT_EQ(text->text, "Next");
  EXPECT_TRUE(log_.Contains("[Plimsa]Missing update text for object: Title"));

  engine::GameObject* bare = engine::GameObject::Create("Bare");
  auto* orphan = bare->AddComponent<AutoLoadLocalization>();
  orphan->String_ID = "UI_NEXT";
  orphan->UpdateLocalization();  // no text anywhere: nothing happens
  EXPECT_EQ(orphan->UpdateText.Get(), nullptr);
}

// The result fills {0} and the steps fill {1}, with defaults 1 and 2. French puts {1} first, so
// steps 3 and result 12.5 read "3 plus 12.5 ?", with no trailing zeros.
TEST_F(WorldLabels, CalculatorQuestionsFormatResultAndSteps) {
  auto* label = MakeLabel<CalculatorQuestionLocalization>("QUESTION");
  EXPECT_EQ(Shown(label), "1 + 2 = ?");  // the defaults
  label->result = 12.5f;
  label->steps = 3.0f;
  world_->Step(STEP);
  ChangeLanguage("FR");
  EXPECT_EQ(Shown(label), "3 plus 12.5 ?");
}

TEST_F(WorldLabels, LeaveTheHubWhenDestroyed) {
  // Only the difference from this count matters, so other subscribers do not disturb the test.
  const int before = hub_->LanguageChangedSubscriberCount();
  auto* label = MakeLabel<AutoLoadLocalization>("UI_NEXT");
  auto* font = label->GetGameObject()->AddComponent<AutoLoadFont>();
  world_->Step(STEP);
  // The label and the font component each subscribe once.
  EXPECT_EQ(hub_->LanguageChangedSubscriberCount(), before + 2);
  (void)font;
  engine::Destroy(label->GetGameObject());
  // The removal is checked after a frame, which gives Destroy the time to take effect.
  world_->Step(STEP);
  EXPECT_EQ(hub_->LanguageChangedSubscriberCount(), before);
  ChangeLanguage("FR");  // nothing left to call
}

TEST_F(WorldLabels, FontsFollowTheLanguage) {
  engine::GameObject* object = engine::GameObject::Create("Title");
  auto* text = object->AddComponent<engine::TextMesh>();
  // This one is left without a wired text and must find the TextMesh beside it; the outlined one
  // below is wired by hand.
  auto* plain = object->AddComponent<AutoLoadFont>();
  engine::GameObject* outlined = engine::GameObject::Create("Outlined");
  auto* outlinedText = outlined->AddComponent<engine::TextMesh>();
  auto* outline = outlined->AddComponent<AutoLoadFont>();
  outline->IsOutlineText = true;
  outline->UpdateText = outlinedText;
  world_->Step(STEP);

  ChangeLanguage("JP");
  EXPECT_EQ(text->font, "NotoSansCJK-Regular.ttc");
  EXPECT_EQ(text->fontIndex, 0);
  LanguageInfo* jp = manager_->CurrentLanguageInfo();
  // The same language info offers both materials, and IsOutlineText picks which one a component
  // applies.
  EXPECT_EQ(plain->AppliedMaterial(), jp->RegularMaterial.Get());
  EXPECT_EQ(outline->AppliedMaterial(), jp->OutlineMaterial.Get());
  EXPECT_EQ(outlinedText->fontIndex, 0);
  // The outline material sets the outline; the plain one takes it away again.
  ASSERT_NE(jp->OutlineMaterial.Get(), nullptr);
  EXPECT_GT(outlinedText->outlineWidth, 0.0f);
  EXPECT_EQ(outlinedText->outlineWidth, jp->OutlineMaterial->outlineWidth);
  EXPECT_EQ(outlinedText->outlineColor, jp->OutlineMaterial->outlineColor);
  EXPECT_EQ(text->outlineWidth, 0.0f);
  // Latin letters inside Japanese come from the English font.
  EXPECT_EQ(text->fallbackFonts, (std::vector<engine::FontName>{{"DejaVuSans.ttf", 0}}));

  // No KO file is written, so the texts stay as they were while the font still moves to face 1 of
  // the collection.
  ChangeLanguage("KO");
  EXPECT_EQ(text->fontIndex, 1);

  ChangeLanguage("EN");
  // English uses a font of its own outside the collection, so file and index must both change
  // back.
  EXPECT_EQ(text->font, "DejaVuSans.ttf");
  EXPECT_EQ(text->fontIndex, 0);
  EXPECT_EQ(outline->AppliedMaterial(), manager_->CurrentLanguageInfo()->OutlineMaterial.Get());
  EXPECT_GT(outline->AppliedMaterial()->outlineWidth, 0.0f);
  EXPECT_EQ(outlinedText->outlineWidth, outline->AppliedMaterial()->outlineWidth);
  // And a Japanese name inside English comes from the CJK face.
  EXPECT_EQ(text->fallbackFonts, (std::vector<engine::FontName>{{"NotoSansCJK-Regular.ttc", 0}}));
}

TEST_F(WorldLabels, FontsWaitForAManagerAndALanguage) {
  // Destroyed at once, so no manager exists when AutoLoadFont is enabled below. manager_ must not
  // be used after this line.
  engine::DestroyImmediate(manager_->GetGameObject());
  engine::GameObject* object = engine::GameObject::Create("Title");
  auto* text = object->AddComponent<engine::TextMesh>();
  text->font = "Custom.ttf";
  object->AddComponent<AutoLoadFont>();
  EXPECT_EQ(text->font, "Custom.ttf");

  // The second case: a manager is there, but without a current language it has no font to offer,
  // so the custom font must stay again.
  auto* fresh = engine::GameObject::Create("Fresh")->AddComponent<Localization>();  // no language yet
  ASSERT_EQ(Localization::Instance(), fresh);
  object->GetComponent<AutoLoadFont>()->UpdateFont();
  EXPECT_EQ(text->font, "Custom.ttf");
}

}  // namespace

namespace {

using l10n_test::LocalizationTest;
using l10n_test::STEP;

// The canvas counterpart of WorldLabels, for components that write to engine::Text.
class CanvasLabels : public LocalizationTest {
 protected:
  void SetUp() override {
    WriteLanguage("EN", "UI_SETTINGS|Settings\n");
    WriteLanguage("RU", "UI_SETTINGS|\xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8\n");
    WriteLanguage("ZH", "UI_SETTINGS|\xE8\xAE\xBE\xE7\xBD\xAE\n");
    manager_ = MakeManager();
    ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  }

  void ChangeLanguage(const std::string& code) {
    // Dispatching from the callback lets the labels refresh after the new texts and fonts are in
    // place.
    ASSERT_TRUE(manager_->LoadLanguage(code, false, [this] { hub_->DispatchLanguageChanged(); }));
    world_->Step(STEP);
  }

  Localization* manager_ = nullptr;
};

TEST_F(CanvasLabels, ShowTheirKeyTextAndFollowLanguageChanges) {
  engine::GameObject* object = engine::GameObject::Create("Title");
  auto* text = object->AddComponent<engine::Text>();
  auto* label = object->AddComponent<AutoLoadLocalizationUGUI>();
  label->String_ID = "UI_SETTINGS";
  label->UpdateText = text;
  label->UpdateLocalization();
  EXPECT_EQ(text->text, "Settings");
  world_->Step(STEP);
  ChangeLanguage("RU");
  EXPECT_EQ(text->text, "\xD0\x9D\xD0\xB0\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD0\xBA\xD0\xB8");
}

TEST_F(CanvasLabels, FontsTakeTheLanguageFontAndItsSize) {
  engine::GameObject* object = engine::GameObject::Create("Title");
  auto* text = object->AddComponent<engine::Text>();
  // 77 matches none of the default sizes, so a size that was applied can be told from one left
  // alone.
  text->fontSize = 77;
  auto* font = object->AddComponent<AutoLoadFontUGUI>();
  font->fontSize = FONT_SIZE::SMALL;
  // Only this component may change the size; the other leaves the flag at its default and must
  // keep 77.
  font->isOvewriteFont = true;
  engine::GameObject* other = engine::GameObject::Create("Keeps its size");
  auto* keptText = other->AddComponent<engine::Text>();
  keptText->fontSize = 77;
  auto* kept = other->AddComponent<AutoLoadFontUGUI>();
  kept->fontSize = FONT_SIZE::SMALL;
  kept->IsOutlineText = true;
  world_->Step(STEP);

  font->UpdateFont();
  EXPECT_EQ(text->fontSize, 40);  // SMALL under the default sizes
  EXPECT_EQ(keptText->fontSize, 77);
  EXPECT_EQ(text->font, "DejaVuSans.ttf");

  ChangeLanguage("ZH");
  // The canvas text draws from the packaged archive itself.
  EXPECT_EQ(text->font, std::filesystem::absolute(assets_ + "/streaming/Fonts/NotoSansCJK-Regular.ttc").string());
  // Face 2 is the simplified Chinese one. It is set on both texts, since the flag governs the size
  // and not the font.
  EXPECT_EQ(text->fontIndex, 2);
  EXPECT_FALSE(text->GetFace().path.empty());
  EXPECT_EQ(keptText->fontIndex, 2);
  EXPECT_EQ(kept->AppliedMaterial(), manager_->CurrentLanguageInfo()->OutlineMaterial.Get());
  EXPECT_EQ(font->AppliedMaterial(), manager_->CurrentLanguageInfo()->RegularMaterial.Get());
  EXPECT_EQ(keptText->outlineWidth, kept->AppliedMaterial()->outlineWidth);
  EXPECT_EQ(text->outlineWidth, 0.0f);
  ASSERT_EQ(text->fallbackFonts.size(), 1u);

  // The size is read when the font is applied, so after the trip through EN the text gets 36
  // instead of the default 40.
  manager_->CurrentLanguageInfo()->SmallFontSize = 36;  // a language with its own sizes
  ChangeLanguage("EN");
  ChangeLanguage("ZH");
  EXPECT_EQ(text->fontSize, 36);
}

}  // namespace

namespace {

using l10n_test::LocalizationTest;
using l10n_test::STEP;

// Has no setup of its own: the test loads English itself, before the prefab is instantiated, so
// the components find texts and fonts as soon as they are enabled.
class LabelContent : public LocalizationTest {};

// Labels as content places them: wired to texts by path, sizes by name.
TEST_F(LabelContent, LabelsWiredInContentRefreshTheirTexts) {
  WriteLanguage("EN", "QUESTION|{0} apples in {1} bowls\nUI_NEXT|Next\n");
  Localization* manager = MakeManager();
  ASSERT_TRUE(LoadAndWait(*manager, "EN"));
  auto prefab = engine::content::ParsePrefab(R"({
    "name": "Board",
    "children": [
      { "name": "Question", "components": [
          { "type": "TextMesh", "text": "?" },
          { "type": "CalculatorQuestionLocalization", "String_ID": "QUESTION", "UpdateText": "Question",
            "result": 6, "steps": 1.5 },
          { "type": "AutoLoadFont", "UpdateText": "Question", "IsOutlineText": true } ] },
      { "name": "Button", "components": [
          { "type": "Text", "text": "" },
          { "type": "AutoLoadLocalizationUGUI", "String_ID": "UI_NEXT", "UpdateText": "Button" },
          { "type": "AutoLoadFontUGUI", "UpdateText": "Button", "fontSize": "VERY_LARGE", "isOvewriteFont": true } ] }
    ]
  })", "Board.json");
  ASSERT_NE(prefab, nullptr);
  engine::GameObject* board = engine::Instantiate(prefab.get());
  ASSERT_NE(board, nullptr);
  // A wiring path or size name that cannot be resolved should show up in this log. The [0] is
  // evaluated only when the check fails, that is when the list has an entry.
  EXPECT_TRUE(log_.AtLeast(platform::log::Level::Warning).empty()) << log_.AtLeast(platform::log::Level::Warning)[0];

  auto* question = board->GetTransform()->Find("Question")->GetGameObject()->GetComponent<engine::TextMesh>();
  auto* button = board->GetTransform()->Find("Button")->GetGameObject()->GetComponent<engine::Text>();
  // Nobody calls UpdateLocalization here; the components refresh on their own while the board is
  // created. The values 6 and 1.5 come from the prefab and fill {0} and {1}.
  EXPECT_EQ(question->text, "6 apples in 1.5 bowls");
  EXPECT_EQ(question->font, "DejaVuSans.ttf");
  EXPECT_EQ(button->text, "Next");
  // The prefab gives the size by name, and VERY_LARGE is 85 under the default sizes.
  EXPECT_EQ(button->fontSize, 85);
}

}  // namespace
