/*
 * Maps a locale string to a SystemLanguage, and a SystemLanguage to a two-letter code.
 * DeviceSystemLanguage picks one environment variable and passes it to SystemLanguageFromLocale,
 * which cuts it up with Split and handles Chinese apart, because script and region decide between
 * its two written forms. A language it cannot place becomes Unknown, which LanguageCodeForDevice
 * turns into English.
 */
#include <cstdlib>

#include "src/localization/localization.h"

namespace {

// Folds ASCII letters only, so the result does not depend on the C locale in force.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The parts of "ll[_Ssss][_RR][.codeset][@modifier]" (also with '-').
struct LocaleParts {
  std::string language, script, region;
};

LocaleParts Split(std::string_view locale) {
  // Codeset and modifier go first: "zh_Hant-TW.UTF-8" becomes "zh_Hant-TW", which splits into zh,
  // hant and tw.
  locale = locale.substr(0, locale.find_first_of(".@"));
  LocaleParts parts;
  int field = 0;
  while (!locale.empty()) {
    const std::size_t cut = locale.find_first_of("_-");
    std::string part = Lower(locale.substr(0, cut));
    locale = cut == std::string_view::npos ? std::string_view() : locale.substr(cut + 1);
    if (field == 0) {
      parts.language = part;
    } else if (part.size() == 4 && parts.script.empty() && parts.region.empty()) {
      // Four characters mark a script only ahead of the region.
      parts.script = part;
    } else if (parts.region.empty()) {
      parts.region = part;
    }
    ++field;
  }
  return parts;
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  const LocaleParts parts = Split(locale);
  const std::string& l = parts.language;
  if (l == "zh") {
    // The script outranks the region: zh_Hans_HK is Simplified, although HK alone means
    // Traditional.
    if (parts.script == "hant") return SystemLanguage::ChineseTraditional;
    if (parts.script == "hans") return SystemLanguage::ChineseSimplified;
    if (parts.region == "tw" || parts.region == "hk" || parts.region == "mo") return SystemLanguage::ChineseTraditional;
    if (parts.region == "cn" || parts.region == "sg") return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  static constexpr std::pair<const char*, SystemLanguage> LANGUAGES[] = {
      {"en", SystemLanguage::English},    {"fr", SystemLanguage::French},  {"de", SystemLanguage::German},
      {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
      {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian}, {"es", SystemLanguage::Spanish},
      {"th", SystemLanguage::Thai},       {"vi", SystemLanguage::Vietnamese},
  };
  // The "C" and "POSIX" locales match no entry and so end as Unknown.
  for (const auto& [code, language] : LANGUAGES)
    if (l == code) return language;
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceSystemLanguage() {
  // POSIX order of precedence. An empty variable counts as unset, but a set one ends the search
  // even when its language is unknown: LC_ALL=C hides LANG=fr_FR.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return SystemLanguageFromLocale(value);
  }
  return SystemLanguage::Unknown;
}

std::string LanguageCodeForDevice(SystemLanguage language) {
  // These codes are not all ISO 639: Japanese is JP and Spanish SP, where a locale says ja and es.
  switch (language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional: return "ZH";
    case SystemLanguage::French: return "FR";
    case SystemLanguage::Japanese: return "JP";
    case SystemLanguage::Portuguese: return "PT";
    case SystemLanguage::Russian: return "RU";
    case SystemLanguage::Spanish: return "SP";
    case SystemLanguage::Vietnamese: return "VI";
    // Also catches languages recognised above, such as German and Korean.
    default: return "EN";
  }
}
