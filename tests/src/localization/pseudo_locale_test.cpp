// The pseudo-locale: how its texts are made from English, how the manager
// loads it, and that the font it is drawn with has every letter it writes.

#include <gtest/gtest.h>

#include "engine/gfx/gfx.h"
#include "src/core/utils/offline_data.h"
#include "tests/src/localization/localization_test_env.h"

namespace {

using l10n_test::LocalizationTest;
using l10n_test::ScopedEnv;
using l10n_test::STEP;

// Code points of a UTF-8 text.
std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(PseudoLocalize, AccentsPadsAndBracketsAndKeepsMarkup) {
  struct Case {
    const char* english;
    const char* pseudo;
  };
  const Case cases[] = {
      {"", "[]"},
      {"Play", "[Pľáý ~]"},
      {"Next", "[Ñéxť ~]"},
      {"Level {0}", "[Ľévéľ {0} ~~~]"},
      {"{{0}} <b>ok</b>", "[{{0}} <b>ók</b> ~~]"},
      {"You're smarter than {0} of players!", "[Ýóú'řé šmářťéř ťháñ {0} óf pľáýéřš! ~~~~ ~~~~ ~~~]"},
      // Each line is padded by itself, so a short line stays short.
      {"Hi\nThere", "[Hí~\nŤhéřé ~]"},
      {"ab\n\ncd", "[áb~\n\nçď~]"},
      // Letters outside the accented set, and text already accented, pass through.
      {"Bon appétit 42", "[Bóñ áppéťíť 42 ~~~~~]"},
      // A stray brace or a lone "<" is text, not markup.
      {"{x} a < b", "[{x} á < b ~~~]"},
  };
  for (const Case& c : cases) EXPECT_EQ(PseudoLocalize(c.english), c.pseudo) << c.english;
}

TEST(PseudoLocalize, EveryLineGrowsByTheGrowthFactor) {
  for (std::string_view line : {"A", "Settings", "Watch an ad to skip this level", "Bon appétit, champion!"}) {
    const std::string pseudo = PseudoLocalize(line);
    // Less the two brackets.
    const double grown = double(CodePoints(pseudo) - 2) / double(CodePoints(line));
    EXPECT_GE(grown, 1.0 + PSEUDO_GROWTH) << line;
    EXPECT_LT(grown, 1.0 + PSEUDO_GROWTH + 1.0 / double(CodePoints(line)) + 1e-9) << line;
    EXPECT_EQ(pseudo.find("  "), std::string::npos) << pseudo;
    EXPECT_NE(pseudo[pseudo.size() - 2], ' ') << "the filler ends on a space: " << pseudo;
  }
}

// A glyph the font has renders unlike the font's missing-glyph box. The
// language's font, and the faces templates name for texts that keep their own.
TEST(PseudoLocalize, TheFontsOfTheTextsHaveEveryAccentedLetter) {
  const std::string letters = PseudoLocalizedLetters();
  ASSERT_FALSE(letters.empty());
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf"}) {
    const std::string path = engine::gfx::FindSystemFont(file);
    ASSERT_FALSE(path.empty()) << file << " is not installed";
    engine::gfx::FontLibrary fonts;
    engine::gfx::TextStyle style;
    style.font = {path, 0};
    style.size = 24.0f;
    style.richText = false;
    // A private-use code point no font of ours fills: its picture is the missing-glyph box.
    const engine::gfx::Image missing = fonts.Render("\xEE\x80\x80", style);
    ASSERT_FALSE(missing.Empty()) << file;
    for (std::size_t i = 0; i < letters.size();) {
      std::size_t next = i + 1;
      while (next < letters.size() && (static_cast<unsigned char>(letters[next]) & 0xC0) == 0x80) ++next;
      const std::string letter = letters.substr(i, next - i);
      const engine::gfx::Image drawn = fonts.Render(letter, style);
      EXPECT_FALSE(drawn.Empty()) << file << " " << letter;
      EXPECT_FALSE(drawn.width == missing.width && drawn.height == missing.height && drawn.pixels == missing.pixels)
          << file << ": " << letter << " is drawn as the missing-glyph box";
      i = next;
    }
  }
}

class PseudoLocale : public LocalizationTest {
 protected:
  void SetUp() override {
    WriteLanguage("EN", "UI_LEVEL|Level {0}\nUI_NEXT|Next\n");
    WriteLanguage("FR", "UI_NEXT|Suivant\n");
    manager_ = MakeManager();
    ASSERT_NE(manager_->languageData.Get(), nullptr);
  }
  Localization* manager_ = nullptr;
};

TEST_F(PseudoLocale, LoadsTheEnglishFileThroughThePseudoTextsWithTheEnglishFont) {
  ASSERT_TRUE(LoadAndWait(*manager_, PSEUDO_LANGUAGE));
  EXPECT_EQ(manager_->CurrentLanguage(), PSEUDO_LANGUAGE);
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), PSEUDO_LANGUAGE);
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "[Ñéxť ~]");
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "[Ľévéľ {0} ~~~]");
  EXPECT_EQ(Localization::GetTextWithID("UI_MISSING"), "UI_MISSING");  // a missing key still shows itself

  const LanguageInfo* info = manager_->CurrentLanguageInfo();
  const LanguageInfo* english = manager_->languageData->FindLanguageInfo("EN");
  ASSERT_TRUE(info && english);
  EXPECT_EQ(info->Name, PSEUDO_LANGUAGE);
  EXPECT_EQ(info->RegularFont.Get(), english->RegularFont.Get());
  EXPECT_EQ(info->OutlineMaterial.Get(), english->OutlineMaterial.Get());
  EXPECT_EQ(info->MediumFontSize, english->MediumFontSize);
  // Not a language of the list, so the language screen does not offer it.
  EXPECT_EQ(manager_->languageData->FindLanguageInfo(PSEUDO_LANGUAGE), nullptr);

  // Leaving it gives a real language its own texts back.
  ASSERT_TRUE(LoadAndWait(*manager_, "FR"));
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Suivant");
}

TEST_F(PseudoLocale, TheStartupOptionTakesItAndTheNextStartKeepsIt) {
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  EXPECT_TRUE(Localization::SetStartupLanguage("xa"));
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), PSEUDO_LANGUAGE);
  manager_->Initialize();
  world_->Step(STEP);
  EXPECT_EQ(manager_->CurrentLanguage(), PSEUDO_LANGUAGE);
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "[Ñéxť ~]");
  EXPECT_FALSE(log_.Contains("has not supported yet"));
}

}  // namespace
