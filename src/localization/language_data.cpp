/*
 * Resolves a language code to its LanguageInfo entry, and a FONT_SIZE to that entry's number.
 * Codes are matched exactly, so "en" does not find "EN". Both lookups return a pointer into infos
 * itself, so a caller can change the entry, as Localization does with on-demand fonts, and adding
 * or removing entries while such a pointer is held would leave it dangling.
 */
#include "src/core/utils/logger.h"
#include "src/localization/localization.h"

bool IsOnDemandFontLanguage(std::string_view language) {
  return language == "JP" || language == "ZH" || language == "KO";
}

std::span<const std::pair<FONT_SIZE, const char*>> EnumNames(FONT_SIZE) {
  // Static storage, because the returned span only points at the array.
  static constexpr std::pair<FONT_SIZE, const char*> NAMES[] = {
      {FONT_SIZE::SUPER_LARGE, "SUPER_LARGE"}, {FONT_SIZE::VERY_LARGE, "VERY_LARGE"},
      {FONT_SIZE::LARGE, "LARGE"},             {FONT_SIZE::MEDIUM_LARGE, "MEDIUM_LARGE"},
      {FONT_SIZE::MEDIUM, "MEDIUM"},           {FONT_SIZE::MEDIUM_SMALL, "MEDIUM_SMALL"},
      {FONT_SIZE::SMALL, "SMALL"},             {FONT_SIZE::VERY_SMALL, "VERY_SMALL"},
  };
  return NAMES;
}

int LanguageInfo::GetSize(FONT_SIZE size) const {
  switch (size) {
    case FONT_SIZE::SUPER_LARGE: return SuperLargeFontSize;
    case FONT_SIZE::VERY_LARGE: return VeryLargeFontSize;
    case FONT_SIZE::LARGE: return LargeFontSize;
    case FONT_SIZE::MEDIUM_LARGE: return LargeMediumFontSize;
    case FONT_SIZE::MEDIUM_SMALL: return MediumSmallFontSize;
    case FONT_SIZE::SMALL: return SmallFontSize;
    case FONT_SIZE::VERY_SMALL: return VerySmallFontSize;
    // MEDIUM shares the final return with values outside the enum, such as a cast 8.
    case FONT_SIZE::MEDIUM: break;
  }
  return MediumFontSize;
}

void LanguageInfo::Fields(engine::RecordFields<LanguageInfo>& f) {
  f.Field("Name", &LanguageInfo::Name);
  f.Field("bundlePath", &LanguageInfo::bundlePath);
  f.Field("fontPath", &LanguageInfo::fontPath);
  f.Field("outlineMaterialPath", &LanguageInfo::outlineMaterialPath);
  f.Field("RegularFont", &LanguageInfo::RegularFont);
  f.Field("RegularMaterial", &LanguageInfo::RegularMaterial);
  f.Field("OutlineMaterial", &LanguageInfo::OutlineMaterial);
  f.Field("SuperLargeFontSize", &LanguageInfo::SuperLargeFontSize);
  f.Field("VeryLargeFontSize", &LanguageInfo::VeryLargeFontSize);
  f.Field("LargeFontSize", &LanguageInfo::LargeFontSize);
  // The enum calls this size MEDIUM_LARGE; the member and its key swap the two words.
  f.Field("LargeMediumFontSize", &LanguageInfo::LargeMediumFontSize);
  f.Field("MediumFontSize", &LanguageInfo::MediumFontSize);
  f.Field("MediumSmallFontSize", &LanguageInfo::MediumSmallFontSize);
  f.Field("SmallFontSize", &LanguageInfo::SmallFontSize);
  f.Field("VerySmallFontSize", &LanguageInfo::VerySmallFontSize);
  f.Field("languageSprite", &LanguageInfo::languageSprite);
}

LanguageInfo* LanguageData::FindLanguageInfo(std::string_view language) {
  for (LanguageInfo& info : infos)
    if (info.Name == language) return &info;
  return nullptr;
}

LanguageInfo* LanguageData::GetLanguageInfo(std::string_view language) {
  LanguageInfo* info = FindLanguageInfo(language);
  // Null still goes back to the caller after the error line, so the result needs a check.
  if (!info) Logger::Error("Language " + std::string(language) + " has not supported yet", Localization::TAG);
  return info;
}

void FontAsset::SetOwnMaterial(std::unique_ptr<FontMaterial> own) {
  // Ownership moves first, then material is pointed at the new object; the previously owned one is
  // destroyed here. A null own leaves material null too.
  ownMaterial_ = std::move(own);
  material = ownMaterial_.get();
}
