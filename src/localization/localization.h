#pragma once
// Localization: every visible text of the game is looked up by key in the
// table of the current language, and every label takes that language's font.
//
// - Language codes are two upper-case letters: "EN", "FR", "JP", "PT", "RU",
//   "SP", "VI", "ZH", "KO". "JP", "ZH" and "KO" have large fonts that are
//   loaded on demand from a packaged font archive and released when the
//   player leaves the language.
// - LanguageData (a shared asset, resources/Localization/LanguageData.json)
//   lists one LanguageInfo per language: its font, materials, the eight
//   font sizes of FONT_SIZE and its badge picture.
// - Localization is the manager (a scene single instance in the start-up
//   scene). Initialize() picks the stored or the device's language;
//   LoadLanguage() switches. GetTextWithID() looks a key up anywhere.
// - Label components refresh a world text (AutoLoadLocalization,
//   CalculatorQuestionLocalization, AutoLoadFont) or a canvas text
//   (AutoLoadLocalizationUGUI, AutoLoadFontUGUI) when enabled and whenever
//   EventListener's language-changed notification is dispatched.
//
// Language files are "Localizations/XX.txt" among the packaged read-only
// assets (platform::fs::StreamingAssetsPath()), UTF-8, one "KEY|TEXT" per
// line; see ParseLanguageFile for the exact rules.
//
// Log lines carry the tag "[Localization]" (the label's missing-text warning
// carries "[Plimsa]"). Nothing here throws. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "src/core/singleton/singleton.h"

// ---- Codes and sizes ----------------------------------------------------------

// Every language the game ships, in the order of the language list.
inline constexpr std::array<const char*, 9> LANGUAGE_CODES = {"EN", "FR", "JP", "PT", "RU", "SP", "VI", "ZH", "KO"};

// Whether the language's font comes from a font archive ("JP", "ZH", "KO").
bool IsOnDemandFontLanguage(std::string_view language);

// ---- Pseudo-locale --------------------------------------------------------------
//
// "XA" is a language for testers, never offered in the language list: its
// texts are the English ones made at load time by PseudoLocalize, drawn with
// the English font (which holds every accented letter it uses). A layout that
// survives it survives translations that run long, and a clipped end shows
// because the bracket is missing.
inline constexpr const char* PSEUDO_LANGUAGE = "XA";
// How much longer a pseudo-locale text is than its English one.
inline constexpr double PSEUDO_GROWTH = 0.4;
bool IsPseudoLanguage(std::string_view language);
// The pseudo-locale text of an English text: every letter of a readable set
// accented ("Play" -> "Pľáý"), each line padded at its end with
// filler ("~", a space every five so wrapped texts can break) to at least
// PSEUDO_GROWTH more characters, and the whole wrapped in "[" and "]".
// Placeholders ("{0}"), literal braces and tags ("<b>") pass through
// untouched; a placeholder counts as long as itself. O(length).
std::string PseudoLocalize(std::string_view english);
// Every accented letter PseudoLocalize writes, UTF-8 (font coverage checks).
std::string PseudoLocalizedLetters();

enum class FONT_SIZE {
  SUPER_LARGE = 0,
  VERY_LARGE = 1,
  LARGE = 2,
  MEDIUM_LARGE = 3,
  MEDIUM = 4,
  MEDIUM_SMALL = 5,
  SMALL = 6,
  VERY_SMALL = 7,
};
std::span<const std::pair<FONT_SIZE, const char*>> EnumNames(FONT_SIZE);

// ---- Fonts -----------------------------------------------------------------------

// How a text is drawn with a font: plain (outline width 0) or with an
// outline. Content: {"type": "FontMaterial", "outlineWidth": 0.15,
// "outlineColor": "#3A2418"}.
class FontMaterial : public engine::Asset {
 public:
  float outlineWidth = 0.0f;  // fraction of the font size; 0 draws no outline
  engine::Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// A font face the texts can use. Content fonts:
//   {"type": "FontAsset", "file": "DejaVuSans.ttf", "index": 0,
//    "material": "Localization/Fonts/DejaVuSans Material"}
// where file is a plain file name found in the packaged fonts folder or the
// system font folders (as TextMesh looks fonts up). Fonts taken from a font
// archive carry the archive's file name and face index and own their plain
// material.
class FontAsset : public engine::Asset {
 public:
  std::string file;  // font file name, as texts name their font
  int index = 0;     // face inside a collection (.ttc)
  // The file's absolute path when it is known (fonts from an archive), for
  // texts that take a path; "" otherwise.
  std::string path;
  engine::AssetRef<FontMaterial> material;  // the font's own (plain) material
  // Fonts that cover the characters this one lacks, in order.
  std::vector<engine::AssetRef<FontAsset>> fallbackFontAssetTable;

  // Gives the font a material it owns (fonts made in code).
  void SetOwnMaterial(std::unique_ptr<FontMaterial> own);

 private:
  std::unique_ptr<FontMaterial> ownMaterial_;
};

// A font file opened as an archive of font assets and materials. Each face F
// of the file (named by its PostScript name, "NotoSansCJKjp-Regular") holds
// the font asset "F", its plain material "F Material" and an outline
// material "F Outline". Names are compared lower-cased.
//
// Opening reads only the file's table of contents (a few kilobytes), never
// the glyphs. Objects taken from an archive are shared: they outlive the
// archive for as long as someone holds them.
class FontArchive {
 public:
  // Opens a TrueType/OpenType font or collection at a full path. Null, with
  // the reason in error, when the file is missing, unreadable or no font.
  static std::unique_ptr<FontArchive> Open(const std::string& fullPath, std::string& error);

  const std::string& Path() const { return path_; }
  // Lower-cased face names, in face order.
  const std::vector<std::string>& FaceNames() const { return faces_; }

  // A new font asset for the face named `name` (any case); null when the
  // archive has none.
  std::shared_ptr<FontAsset> LoadFont(std::string_view name) const;
  // A new material "F Material" or "F Outline" (any case); null when none.
  std::shared_ptr<FontMaterial> LoadMaterial(std::string_view name) const;

 private:
  FontArchive() = default;
  int FaceIndex(std::string_view lowerName) const;

  std::string path_;
  std::vector<std::string> faces_;
};

// ---- Language list -----------------------------------------------------------------

// One language of the list. Content: an entry of LanguageData's "infos".
struct LanguageInfo {
  std::string Name;                 // the code, compared exactly
  std::string bundlePath;           // font archive, relative to the packaged read-only assets (JP, ZH, KO)
  std::string fontPath;             // font name inside the archive
  std::string outlineMaterialPath;  // outline material name inside the archive
  engine::AssetRef<FontAsset> RegularFont;
  engine::AssetRef<FontMaterial> RegularMaterial;
  engine::AssetRef<FontMaterial> OutlineMaterial;
  int SuperLargeFontSize = 105;
  int VeryLargeFontSize = 85;
  int LargeFontSize = 70;
  int LargeMediumFontSize = 60;
  int MediumFontSize = 50;
  int MediumSmallFontSize = 45;
  int SmallFontSize = 40;
  int VerySmallFontSize = 35;
  std::string languageSprite;  // badge picture, a resource path with extension

  // The size field for a FONT_SIZE value; MediumFontSize for any other value.
  int GetSize(FONT_SIZE size) const;

  static void Fields(engine::RecordFields<LanguageInfo>& f);
};

// The ordered language list (its order is the on-screen order). Content:
// {"type": "LanguageData", "infos": [ {...LanguageInfo...}, ... ]}.
class LanguageData : public engine::Asset {
 public:
  std::vector<LanguageInfo> infos;

  // The first entry whose Name equals the code; null, with the error line
  // "[Localization]Language XX has not supported yet", when there is none.
  LanguageInfo* GetLanguageInfo(std::string_view language);
  // The same without the error line.
  LanguageInfo* FindLanguageInfo(std::string_view language);
};

// ---- Language files ------------------------------------------------------------------

using LocalizationTable = std::unordered_map<std::string, std::string>;

// Adds the lines of a language file to table:
// - lines are separated by a line feed; empty and blank lines are skipped;
// - every other line is KEY|TEXT: the key is everything before the first
//   bar, the text everything between the first and a second bar (the second
//   bar and what follows are ignored); neither is trimmed, so a carriage
//   return before the line feed stays at the end of the text;
// - the two characters backslash and n in a text become a line break;
// - when a key occurs twice the first line wins, silently;
// - a line without a bar is skipped with the error line
//   "[Localization]<line>-no '|' between key and text".
// A UTF-8 byte order mark at the very start is not part of the first key.
// Returns the number of lines skipped as faulty. O(length of the text).
int ParseLanguageFile(std::string_view text, LocalizationTable& table);

// Generated levels ("<Game>_Gen<NN>", rising difficulty) share their game's
// texts: the key of a generated level's text ("SANDWICH_GEN07",
// "HINT_SANDWICH_GEN07", "END_SANDWICH_GEN07") falls back to the key without
// its number ("SANDWICH_GEN", ...), whose "{0}" stands for the number (7).
// The shared key and the number of a generated level's key; nullopt for any
// other key. O(length of the key).
struct SharedLevelKey {
  std::string key;
  int number = 0;
};
std::optional<SharedLevelKey> SharedKeyOfGeneratedLevel(std::string_view id);

// ---- Formatting -------------------------------------------------------------------------

// Fills a composite format: "{0}", "{1}", ... take the argument of that
// index, "{{" and "}}" are literal braces. A placeholder whose index is out
// of range, or a stray brace, stays in the text as written (a translation
// with a typo shows its placeholder instead of failing).
std::string FormatText(std::string_view format, std::span<const std::string> args);
std::string FormatText(std::string_view format, std::initializer_list<std::string> args);
// A number as texts show it: the shortest form that reads back the same
// ("1", "2.5", "-0.1"), integral values without a decimal point.
std::string FormatNumber(double value);

// ---- Device language ----------------------------------------------------------------------

enum class SystemLanguage {
  Unknown,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  English,
  French,
  German,
  Italian,
  Japanese,
  Korean,
  Portuguese,
  Russian,
  Spanish,
  Thai,
  Vietnamese,
};

// The language of a POSIX locale name ("zh_TW.UTF-8", "pt_BR", "fr",
// "zh_Hant_HK"); Unknown for "C", "POSIX", "" and languages not listed.
// Chinese in Taiwan, Hong Kong or Macau, or with the Hant script, is
// traditional; in mainland China or Singapore, or with Hans, simplified.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);
// The device's language: the first set of $LC_ALL, $LC_MESSAGES, $LANG.
SystemLanguage DeviceSystemLanguage();
// The code a device language starts in: Chinese of any script "ZH",
// French "FR", Japanese "JP", Portuguese "PT", Russian "RU", Spanish "SP",
// Vietnamese "VI", anything else (Korean included) "EN".
std::string LanguageCodeForDevice(SystemLanguage language);

// ---- The manager -------------------------------------------------------------------------------

class Localization final : public Plimsa::Utilities::SingletonSceneComponent<Localization> {
 public:
  static constexpr const char* TAG = "[Localization]";
  // Key of the local store (OfflineData) holding the chosen code.
  static constexpr const char* LANGUAGE_KEY = "LANGUAGE";

  engine::AssetRef<LanguageData> languageData;

  // The text of the key in the current table, or the key itself when the
  // table has none (so a missing translation shows its key). A generated
  // level's key without a text of its own takes its game's shared text
  // (SharedKeyOfGeneratedLevel). One hash lookup, two for such a level.
  static std::string GetTextWithID(std::string_view id);
  // Back to the empty table of a fresh start (tests).
  static void ResetContents();

  // Stores a code as the player's choice before the start-up reads it (the
  // --lang option): upper-cased, it must be one of LANGUAGE_CODES or
  // PSEUDO_LANGUAGE. False, with an error line, and nothing stored otherwise.
  static bool SetStartupLanguage(std::string_view code);

  // Picks the stored "LANGUAGE", or the device's language when none is
  // stored, and loads it (forced). A stored code that the list does not
  // hold logs the failure and falls back to the device's language, then to
  // "EN", then to the first entry of the list.
  void Initialize();

  // Switches to a language. The current code without forceLoad only calls
  // callbackDone. Otherwise: looks the code's LanguageInfo up (an unknown
  // code logs "Language XX has not supported yet", changes nothing, calls
  // nothing and returns false); releases the current on-demand font; stores
  // the code under "LANGUAGE"; makes it current; and starts the loading
  // routine, which loads the font archive (JP, ZH, KO), reads and parses
  // the language file, waits to the end of the frame and calls callbackDone.
  // PSEUDO_LANGUAGE, which the list does not hold, takes a copy of the
  // English entry and the English file, every text passed through
  // PseudoLocalize.
  // The file reads are one whole read each; the archive's table of contents
  // a few kilobytes.
  bool LoadLanguage(const std::string& language, bool forceLoad, std::function<void()> callbackDone = {});

  const std::string& CurrentLanguage() const { return curLanguage; }
  LanguageInfo* CurrentLanguageInfo() const { return curLanguageInfo; }
  // The font archive of the current language, or null.
  const FontArchive* LoadedFontArchive() const { return fontArchive_.get(); }

 private:
  engine::Routine LoadingRoutine(std::string language, std::function<void()> callbackDone);
  void LoadOnDemandFont(LanguageInfo& info);
  void ReleaseOnDemandFont();
  void ApplyLanguageFile(const std::string& language, const std::string& text);
  // The list's entry for a code, or for PSEUDO_LANGUAGE a copy of the English
  // one; null (with the list's error line when `report`) when there is none.
  LanguageInfo* InfoFor(const std::string& language, bool report);

  std::string curLanguage;
  LanguageInfo* curLanguageInfo = nullptr;
  std::unique_ptr<FontArchive> fontArchive_;
  // What the current language took from its archive, held while it is current.
  std::shared_ptr<FontAsset> heldFont_;
  std::shared_ptr<FontMaterial> heldOutline_;
  LanguageInfo pseudoInfo_;

  static LocalizationTable& contents();
};

// ---- Label components ---------------------------------------------------------------------------
//
// Each refreshes when enabled, and subscribes its refresh to EventListener's
// language-changed notification at its first frame (when the hub exists),
// until it is destroyed.

// Shared subscription of the label components.
class LanguageChangeSubscriber {
 protected:
  void SubscribeLanguageChanged(std::function<void()> refresh);
  void UnsubscribeLanguageChanged();

 private:
  int subscription_ = 0;
};

// Sets a world text to the text of String_ID. Without UpdateText it warns
// "[Plimsa]Missing update text for object: <name>" and takes the TextMesh of
// its own object. An empty or blank result leaves the text as it is.
class AutoLoadLocalization : public engine::Component, protected LanguageChangeSubscriber {
 public:
  std::string String_ID;
  engine::Ref<engine::TextMesh> UpdateText;

  void OnEnable() override { UpdateLocalization(); }
  void Start() override;
  void OnDestroy() override { UnsubscribeLanguageChanged(); }

  void UpdateLocalization();

 protected:
  // The text to show; the plain lookup here.
  virtual std::string LookUpText() const;
};

// The same for a canvas text (engine::Text).
class AutoLoadLocalizationUGUI : public engine::Component, protected LanguageChangeSubscriber {
 public:
  std::string String_ID;
  engine::Ref<engine::Text> UpdateText;

  void OnEnable() override { UpdateLocalization(); }
  void Start() override;
  void OnDestroy() override { UnsubscribeLanguageChanged(); }

  void UpdateLocalization();
};

// A world text whose translation is a composite format: {0} = result,
// {1} = steps.
class CalculatorQuestionLocalization : public AutoLoadLocalization {
 public:
  float result = 1.0f;
  float steps = 2.0f;

 protected:
  std::string LookUpText() const override;
};

// Gives a world text the current language's font. Does nothing without a
// Localization or before a language is current; without UpdateText it takes
// the TextMesh of its own object (none: nothing). A language whose font is
// missing (its archive failed) leaves the text's font as it is. The text
// also takes the font's fallback table (for characters the font lacks) and
// the material's outline width and colour (OutlineMaterial when
// IsOutlineText, else RegularMaterial, which draws none); the material is
// kept in AppliedMaterial().
class AutoLoadFont : public engine::Component, protected LanguageChangeSubscriber {
 public:
  engine::Ref<engine::TextMesh> UpdateText;
  bool IsOutlineText = false;

  void OnEnable() override { UpdateFont(); }
  void Start() override;
  void OnDestroy() override { UnsubscribeLanguageChanged(); }

  void UpdateFont();
  FontMaterial* AppliedMaterial() const { return appliedMaterial_.Get(); }

 private:
  engine::Ref<FontMaterial> appliedMaterial_;
};

// Gives a canvas text the current language's font (its absolute file path
// when known) and, with isOvewriteFont, the language's size for fontSize.
// Otherwise as AutoLoadFont.
class AutoLoadFontUGUI : public engine::Component, protected LanguageChangeSubscriber {
 public:
  engine::Ref<engine::Text> UpdateText;
  bool IsOutlineText = false;
  FONT_SIZE fontSize = FONT_SIZE::MEDIUM;
  bool isOvewriteFont = false;

  void OnEnable() override { UpdateFont(); }
  void Start() override;
  void OnDestroy() override { UnsubscribeLanguageChanged(); }

  void UpdateFont();
  FontMaterial* AppliedMaterial() const { return appliedMaterial_.Get(); }

 private:
  engine::Ref<FontMaterial> appliedMaterial_;
};
