/*
 * Checks how a locale string turns into a system language and then into the text code the game
 * starts with. The table test calls the two mappings directly with plain strings, while the second
 * test goes through the environment variables that DeviceSystemLanguage reads, set by guards that
 * undo themselves at the end of their scope.
 */
#include <gtest/gtest.h>

#include "src/localization/localization.h"
#include "tests/src/localization/localization_test_env.h"

namespace {

using l10n_test::ScopedEnv;

// The two steps are checked apart because the code alone hides a difference: de_DE is recognised
// as German and sv_SE is Unknown, yet both start in EN.
TEST(DeviceLanguage, MapsLocalesToStartingCodes) {
  struct Case {
    const char* locale;
    SystemLanguage language;
    const char* code;
  } cases[] = {
      {"ko_KR.UTF-8", SystemLanguage::Korean, "EN"},  // Korean starts in English
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional, "ZH"},
      {"zh_HK", SystemLanguage::ChineseTraditional, "ZH"},
      {"zh_Hant_HK.UTF-8", SystemLanguage::ChineseTraditional, "ZH"},
      {"zh_CN.GB18030", SystemLanguage::ChineseSimplified, "ZH"},
      {"zh-Hans", SystemLanguage::ChineseSimplified, "ZH"},
      {"zh", SystemLanguage::Chinese, "ZH"},
      {"fr_CA.UTF-8", SystemLanguage::French, "FR"},
      {"ja_JP.eucJP", SystemLanguage::Japanese, "JP"},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese, "PT"},
      {"ru_RU.KOI8-R", SystemLanguage::Russian, "RU"},
      {"es_MX.UTF-8@euro", SystemLanguage::Spanish, "SP"},
      {"vi_VN", SystemLanguage::Vietnamese, "VI"},
      {"EN_gb", SystemLanguage::English, "EN"},
      {"de_DE.UTF-8", SystemLanguage::German, "EN"},
      {"sv_SE", SystemLanguage::Unknown, "EN"},
      {"C.UTF-8", SystemLanguage::Unknown, "EN"},
      {"POSIX", SystemLanguage::Unknown, "EN"},
      {"", SystemLanguage::Unknown, "EN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language) << c.locale;
    EXPECT_EQ(LanguageCodeForDevice(SystemLanguageFromLocale(c.locale)), c.code) << c.locale;
  }
}

TEST(DeviceLanguage, ReadsLcAllThenLcMessagesThenLang) {
  ScopedEnv lang("LANG", "fr_FR.UTF-8");
  // Both stronger variables are cleared, or a value from the machine running the test would win
  // over LANG.
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv all("LC_ALL", nullptr);
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::French);
  {
    ScopedEnv set("LC_MESSAGES", "ja_JP.UTF-8");
    EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Japanese);
    ScopedEnv overall("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::Russian);
  }
  // The inner guards are gone by now, so LC_MESSAGES is unset again and the lookup falls through
  // to LANG.
  ScopedEnv empty("LC_ALL", "");  // an empty variable counts as unset
  EXPECT_EQ(DeviceSystemLanguage(), SystemLanguage::French);
}

}  // namespace
