/*
 * Drives the Localization manager through loads, switches and start-up, and checks the texts, the
 * fonts and the stored choice after each. A load looks the code up in the language list, replaces
 * the table of texts, swaps the font archive where the language needs one, stores the code and
 * calls back after the frame. The table and the stored code are reached through static calls, so
 * they are shared beyond one manager, and the base fixture clears them around each test. At
 * start-up a stored code goes before the device language.
 */
#include <gtest/gtest.h>

#include "src/core/utils/offline_data.h"
#include "tests/src/localization/localization_test_env.h"

namespace {

using l10n_test::LocalizationTest;
using l10n_test::ScopedEnv;
using l10n_test::STEP;

class LocalizationManager : public LocalizationTest {
 protected:
  // No language is loaded here, so each test chooses its own starting point. JP and ZH leave out
  // UI_NEXT, which shows whether an earlier table is really gone.
  void SetUp() override {
    WriteLanguage("EN", "UI_LEVEL|Level {0}\nUI_NEXT|Next\n");
    WriteLanguage("FR", "UI_LEVEL|Niveau {0}\nUI_NEXT|Suivant\n");
    WriteLanguage("JP", "UI_LEVEL|\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}\n");
    WriteLanguage("ZH", "UI_LEVEL|\xE7\xAC\xAC {0} \xE5\x85\xB3\n");
    manager_ = MakeManager();
    ASSERT_NE(manager_->languageData.Get(), nullptr);
  }

  // Dereferences the result of the lookup, so it may only be called with codes the packaged list
  // contains.
  LanguageInfo& Info(const char* code) { return *manager_->languageData->FindLanguageInfo(code); }

  Localization* manager_ = nullptr;
};

TEST_F(LocalizationManager, LooksKeysUpInTheLoadedTableAndShowsMissingKeys) {
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "UI_NEXT");  // nothing loaded yet
  ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Next");
  EXPECT_EQ(Localization::GetTextWithID("UI_NOT_IN_THE_FILE"), "UI_NOT_IN_THE_FILE");
  EXPECT_TRUE(log_.Contains("[Localization]Init language done"));
}

TEST_F(LocalizationManager, AGeneratedLevelWithoutTextsOfItsOwnSharesItsGamesTexts) {
  // Replaces the English file from SetUp, so it has to come before the load.
  WriteLanguage("EN",
                "SANDWICH_GEN|Sandwich Challenge {0}\nEND_SANDWICH_GEN|Challenge {0} done!\n"
                "HINT_SANDWICH_GEN|Flip them all\nSANDWICH_1|Sandwich Flip\nSANDWICH_GEN02|The second\n");
  ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  // The exact key is tried first. SANDWICH_GEN07 is not in the file, so the text of SANDWICH_GEN
  // is used with {0} filled by 7, without the leading zero.
  EXPECT_EQ(Localization::GetTextWithID("SANDWICH_GEN07"), "Sandwich Challenge 7");
  EXPECT_EQ(Localization::GetTextWithID("END_SANDWICH_GEN30"), "Challenge 30 done!");
  EXPECT_EQ(Localization::GetTextWithID("HINT_SANDWICH_GEN07"), "Flip them all");
  // A level's own text wins, and a game without shared texts shows the key.
  EXPECT_EQ(Localization::GetTextWithID("SANDWICH_GEN02"), "The second");
  EXPECT_EQ(Localization::GetTextWithID("SANDWICH_1"), "Sandwich Flip");
  // Neither this key nor PIECES_GEN is in the file.
  EXPECT_EQ(Localization::GetTextWithID("PIECES_GEN01"), "PIECES_GEN01");
}

TEST_F(LocalizationManager, SwitchingReplacesTheWholeTableAndStoresTheChoice) {
  ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  EXPECT_EQ(manager_->CurrentLanguage(), "JP");
  // The manager points into the language list itself, so changes to an entry there are seen
  // through it.
  EXPECT_EQ(manager_->CurrentLanguageInfo(), &Info("JP"));
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "JP");
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}");
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "UI_NEXT");  // not in JP's file: gone
}

TEST_F(LocalizationManager, CallsBackOnlyAfterTheEndOfTheFrame) {
  bool done = false;
  // The callback writes to a local variable, so the frame that runs it has to be stepped before
  // the test ends.
  ASSERT_TRUE(manager_->LoadLanguage("FR", false, [&done] { done = true; }));
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Suivant");  // the texts are there at once
  EXPECT_FALSE(done);
  world_->Step(STEP);
  EXPECT_TRUE(done);
}

TEST_F(LocalizationManager, TheCurrentLanguageWithoutForceOnlyCallsBack) {
  ASSERT_TRUE(LoadAndWait(*manager_, "FR"));
  // The changed file shows whether the texts were read again.
  WriteLanguage("FR", "UI_NEXT|changed on disk\n");
  // The first load logged the same line that is checked for below.
  log_.Clear();

  int calls = 0;
  EXPECT_TRUE(manager_->LoadLanguage("FR", false, [&calls] { ++calls; }));
  EXPECT_EQ(calls, 1);  // at once, no routine
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Suivant");
  EXPECT_FALSE(log_.Contains("Init language done"));

  // With force the file is read again even though the code stays the same.
  ASSERT_TRUE(LoadAndWait(*manager_, "FR", /*force=*/true));
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "changed on disk");
}

TEST_F(LocalizationManager, AnUnknownCodeChangesNothing) {
  // Starts from Japanese because it holds an archive and fonts, which a refused load could wrongly
  // release.
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  const FontArchive* archive = manager_->LoadedFontArchive();
  ASSERT_NE(archive, nullptr);
  bool called = false;

  // The code is refused before anything is unloaded, and the callback is dropped as well, so
  // callers must check the result.
  EXPECT_FALSE(manager_->LoadLanguage("DE", false, [&called] { called = true; }));
  world_->Step(STEP);

  EXPECT_TRUE(log_.Contains("[Localization]Language DE has not supported yet"));
  EXPECT_FALSE(called);
  EXPECT_EQ(manager_->CurrentLanguage(), "JP");
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "JP");
  EXPECT_EQ(manager_->LoadedFontArchive(), archive);
  EXPECT_NE(Info("JP").RegularFont.Get(), nullptr);
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}");
}

TEST_F(LocalizationManager, AMissingOrEmptyFileKeepsThePreviousTable) {
  ASSERT_TRUE(LoadAndWait(*manager_, "EN"));
  // The load still counts as done: the code becomes PT while the English texts stay, so the
  // current language and the table can differ.
  ASSERT_TRUE(LoadAndWait(*manager_, "PT"));  // no PT file in this folder
  EXPECT_TRUE(log_.Contains("[Localization]Cannot find language PT"));
  EXPECT_EQ(manager_->CurrentLanguage(), "PT");
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Next");

  // A file without content is treated like a missing one and does not clear the table.
  WriteLanguage("RU", "");
  ASSERT_TRUE(LoadAndWait(*manager_, "RU"));
  EXPECT_TRUE(log_.Contains("[Localization]Cannot find language RU"));
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Next");
}

// JP -> FR -> JP: leaving an on-demand language drops its archive and its
// fonts; coming back opens the archive again and links the English font as
// the only fallback of the new font.
TEST_F(LocalizationManager, LeavingJapaneseUnloadsItsFontArchiveAndReturningReloadsIt) {
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  LanguageInfo& jp = Info("JP");
  FontAsset* english = Info("EN").RegularFont.Get();
  ASSERT_NE(english, nullptr);
  ASSERT_NE(manager_->LoadedFontArchive(), nullptr);
  ASSERT_NE(jp.RegularFont.Get(), nullptr);
  // This reference does not keep the font alive and turns null once the font is gone, which a raw
  // pointer could not show.
  engine::Ref<FontAsset> firstFont(jp.RegularFont.Get());
  EXPECT_EQ(jp.RegularFont->file, "NotoSansCJK-Regular.ttc");
  EXPECT_EQ(jp.RegularFont->index, 0);
  // The regular material is the font's own, while the outline material is fetched separately.
  EXPECT_EQ(jp.RegularMaterial.Get(), jp.RegularFont->material.Get());
  ASSERT_NE(jp.OutlineMaterial.Get(), nullptr);
  EXPECT_GT(jp.OutlineMaterial->outlineWidth, 0.0f);
  ASSERT_EQ(jp.RegularFont->fallbackFontAssetTable.size(), 1u);
  EXPECT_EQ(jp.RegularFont->fallbackFontAssetTable[0].Get(), english);

  ASSERT_TRUE(LoadAndWait(*manager_, "FR"));
  // French shares the English content font and needs no archive.
  EXPECT_EQ(manager_->LoadedFontArchive(), nullptr);
  EXPECT_EQ(jp.RegularFont.Get(), nullptr);
  EXPECT_EQ(jp.RegularMaterial.Get(), nullptr);
  EXPECT_EQ(jp.OutlineMaterial.Get(), nullptr);
  EXPECT_EQ(firstFont.Get(), nullptr) << "the released font is no longer held";
  EXPECT_EQ(Info("FR").RegularFont.Get(), english);  // content fonts are untouched

  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  ASSERT_NE(manager_->LoadedFontArchive(), nullptr);
  ASSERT_NE(jp.RegularFont.Get(), nullptr);
  EXPECT_EQ(jp.RegularFont->index, 0);
  // Still one entry: fallbacks must not pile up when a language is loaded again.
  ASSERT_EQ(jp.RegularFont->fallbackFontAssetTable.size(), 1u);
  EXPECT_EQ(jp.RegularFont->fallbackFontAssetTable[0].Get(), english);
  EXPECT_NE(jp.OutlineMaterial.Get(), nullptr);
}

TEST_F(LocalizationManager, MovingBetweenTwoOnDemandLanguagesSwapsTheirFonts) {
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  // Goes straight from one to the other, so the Japanese font must be released although an archive
  // stays loaded.
  ASSERT_TRUE(LoadAndWait(*manager_, "ZH"));
  EXPECT_EQ(Info("JP").RegularFont.Get(), nullptr);
  ASSERT_NE(Info("ZH").RegularFont.Get(), nullptr);
  EXPECT_EQ(Info("ZH").RegularFont->index, 2);  // the simplified Chinese face
  ASSERT_NE(manager_->LoadedFontArchive(), nullptr);
}

TEST_F(LocalizationManager, AMissingFontArchiveLeavesTheFontsEmptyButLoadsTheTexts) {
  // Removes only the link in the test's folder; the packaged font it points to stays.
  std::filesystem::remove(assets_ + "/streaming/Fonts/NotoSansCJK-Regular.ttc");
  // A missing archive does not fail the load: it is logged, the fonts stay null and the texts are
  // replaced as usual.
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  EXPECT_TRUE(log_.Contains("[Localization]Cannot load the font archive of JP"));
  EXPECT_EQ(manager_->LoadedFontArchive(), nullptr);
  EXPECT_EQ(Info("JP").RegularFont.Get(), nullptr);
  EXPECT_EQ(Info("JP").OutlineMaterial.Get(), nullptr);
  EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}");
}

TEST_F(LocalizationManager, AnArchivePathThatLeavesTheAssetsIsRefused) {
  // The ".." in the path is what gets it refused. The load itself still succeeds, just without an
  // archive.
  Info("JP").bundlePath = "../streaming/Fonts/NotoSansCJK-Regular.ttc";
  ASSERT_TRUE(LoadAndWait(*manager_, "JP"));
  EXPECT_TRUE(log_.Contains("refusing the archive name"));
  EXPECT_EQ(manager_->LoadedFontArchive(), nullptr);
}

// ---- Start-up ------------------------------------------------------------------------

TEST_F(LocalizationManager, StartsInTheDeviceLanguageAndStoresIt) {
  struct Case {
    const char* locale;
    const char* code;
  } cases[] = {{"ko_KR.UTF-8", "EN"}, {"zh_TW.UTF-8", "ZH"}, {"fr_BE.UTF-8", "FR"}};
  for (const Case& c : cases) {
    // Each round must begin without a stored code. The first one stores EN, which would otherwise
    // win over zh_TW in the second.
    platform::kv::ResetDefault();
    ScopedEnv lang("LANG", c.locale);
    OfflineData::ClearKey(Localization::LANGUAGE_KEY);
    manager_->Initialize();
    world_->Step(STEP);
    EXPECT_EQ(manager_->CurrentLanguage(), c.code) << c.locale;
    EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), c.code) << c.locale;
  }
  // The texts of the last row are in place, so start-up loads the file and does not just store the
  // code.
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Suivant");
}

TEST_F(LocalizationManager, StartsInTheStoredLanguageWhateverTheDeviceSays) {
  ScopedEnv lang("LANG", "ja_JP.UTF-8");
  OfflineData::SetString(Localization::LANGUAGE_KEY, "FR");
  // No frame is stepped, since the texts are replaced during the call and only the callback waits.
  manager_->Initialize();
  EXPECT_EQ(manager_->CurrentLanguage(), "FR");
  EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "Suivant");
}

TEST_F(LocalizationManager, AStoredCodeTheListLacksFallsBackToTheDeviceLanguage) {
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  OfflineData::SetString(Localization::LANGUAGE_KEY, "XX");
  // The unknown code is logged and skipped, the device language is loaded instead, and storing FR
  // overwrites XX so the next start finds a valid code.
  manager_->Initialize();
  EXPECT_TRUE(log_.Contains("[Localization]Language XX has not supported yet"));
  EXPECT_EQ(manager_->CurrentLanguage(), "FR");
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "FR");
}

TEST_F(LocalizationManager, TheStartupOptionStoresAKnownCode) {
  // The code is matched in any case and stored in the list's spelling. This only writes the
  // choice; the language is loaded by Initialize later.
  EXPECT_TRUE(Localization::SetStartupLanguage("jp"));
  EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "JP");
  for (const char* bad : {"XX", "", "JPN", "../EN"}) {
    // A refused code must leave the earlier choice in place.
    EXPECT_FALSE(Localization::SetStartupLanguage(bad)) << bad;
    EXPECT_EQ(OfflineData::GetString(Localization::LANGUAGE_KEY), "JP") << bad;
  }
  // A device language other than the stored one shows that JP comes from the option.
  ScopedEnv lang("LANG", "ru_RU.UTF-8");
  manager_->Initialize();
  world_->Step(STEP);
  EXPECT_EQ(manager_->CurrentLanguage(), "JP");
  // Start-up brings in the font archive as well, just like a later switch.
  EXPECT_NE(manager_->LoadedFontArchive(), nullptr);
}

}  // namespace
