// Content names of the localization types, their fields and wired methods.

#include "src/localization/localization.h"

// The strings are the names content uses for the type and its fields, so changing one cuts off
// content written with the old name, while a C++ member can be renamed as long as its string
// stays.
DW_REGISTER_ASSET(FontMaterial, "FontMaterial") {
  t.Field("outlineWidth", &FontMaterial::outlineWidth);
  t.Field("outlineColor", &FontMaterial::outlineColor);
}

DW_REGISTER_ASSET(FontAsset, "FontAsset") {
  t.Field("file", &FontAsset::file);
  t.Field("index", &FontAsset::index);
  t.Field("material", &FontAsset::material);
  t.Field("fallbackFontAssetTable", &FontAsset::fallbackFontAssetTable);
}

DW_REGISTER_ASSET(LanguageData, "LanguageData") { t.Field("infos", &LanguageData::infos); }

DW_REGISTER_COMPONENT(Localization, "Localization") {
  t.Field("languageData", &Localization::languageData);
  t.Method("Initialize", &Localization::Initialize);
}

DW_REGISTER_COMPONENT(AutoLoadLocalization, "AutoLoadLocalization") {
  t.Field("String_ID", &AutoLoadLocalization::String_ID);
  t.Field("UpdateText", &AutoLoadLocalization::UpdateText);
  t.Method("UpdateLocalization", &AutoLoadLocalization::UpdateLocalization);
}

DW_REGISTER_COMPONENT(CalculatorQuestionLocalization, "CalculatorQuestionLocalization") {
  // Ties in the parent's registration, which already names String_ID, UpdateText and
  // UpdateLocalization, so only the two extra fields follow here.
  t.Base<AutoLoadLocalization>();
  t.Field("result", &CalculatorQuestionLocalization::result);
  t.Field("steps", &CalculatorQuestionLocalization::steps);
}

DW_REGISTER_COMPONENT(AutoLoadFont, "AutoLoadFont") {
  t.Field("UpdateText", &AutoLoadFont::UpdateText);
  t.Field("IsOutlineText", &AutoLoadFont::IsOutlineText);
  t.Method("UpdateFont", &AutoLoadFont::UpdateFont);
}

// There is no Base call here: this type registers its own String_ID, UpdateText and
// UpdateLocalization, so a change to the AutoLoadLocalization entry has to be repeated here if
// both should match.
DW_REGISTER_COMPONENT(AutoLoadLocalizationUGUI, "AutoLoadLocalizationUGUI") {
  t.Field("String_ID", &AutoLoadLocalizationUGUI::String_ID);
  t.Field("UpdateText", &AutoLoadLocalizationUGUI::UpdateText);
  t.Method("UpdateLocalization", &AutoLoadLocalizationUGUI::UpdateLocalization);
}

DW_REGISTER_COMPONENT(AutoLoadFontUGUI, "AutoLoadFontUGUI") {
  t.Field("UpdateText", &AutoLoadFontUGUI::UpdateText);
  t.Field("IsOutlineText", &AutoLoadFontUGUI::IsOutlineText);
  t.Field("fontSize", &AutoLoadFontUGUI::fontSize);
  // The string repeats the member's spelling letter for letter, and content has to use exactly
  // this form.
  t.Field("isOvewriteFont", &AutoLoadFontUGUI::isOvewriteFont);
  t.Method("UpdateFont", &AutoLoadFontUGUI::UpdateFont);
}
