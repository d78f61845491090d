/*
 * Holds the current language's state and switches it. A switch runs in two stages: LoadLanguage
 * checks the code, releases the old on-demand font and records the new language at once, then
 * LoadingRoutine loads the font and fills the text table across frames. The table is a single
 * static one, so GetTextWithID works without an instance. Font references placed in a LanguageInfo
 * point at objects that heldFont_ and heldOutline_ keep alive, so they are set and cleared
 * together.
 */
#include "platform/fs/fs.h"
#include "src/core/utils/utils.h"
#include "src/localization/localization.h"

LocalizationTable& Localization::contents() {
  static LocalizationTable table;
  return table;
}

std::string Localization::GetTextWithID(std::string_view id) {
  const LocalizationTable& table = contents();
  auto it = table.find(std::string(id));
  if (it != table.end()) return it->second;
  // Reached only when the exact key is absent, so a generated level can still have its own text.
  // The number is written without leading zeros: "_GEN07" fills "{0}" with "7".
  if (std::optional<SharedLevelKey> shared = SharedKeyOfGeneratedLevel(id))
    if (auto found = table.find(shared->key); found != table.end())
      return FormatText(found->second, {std::to_string(shared->number)});
  return std::string(id);
}

std::optional<SharedLevelKey> SharedKeyOfGeneratedLevel(std::string_view id) {
  const size_t at = id.rfind("_GEN");
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view digits = id.substr(at + 4);
  // Two to four digits only, so number stays at or below 9999 and cannot overflow.
  if (digits.size() < 2 || digits.size() > 4) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // The + 4 keeps "_GEN" in the key: "AB_GEN12" has at = 2 and gives "AB_GEN" and 12.
  return SharedLevelKey{std::string(id.substr(0, at + 4)), number};
}

void Localization::ResetContents() { contents().clear(); }

bool Localization::SetStartupLanguage(std::string_view code) {
  std::string upper(code);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  bool known = IsPseudoLanguage(upper);
  for (const char* code : LANGUAGE_CODES) known = known || upper == code;
  if (known) {
    // Only stores the choice; it takes effect when Initialize reads the key.
    OfflineData::SetString(LANGUAGE_KEY, upper);
    return true;
  }
  Logger::Error("Language " + std::string(code) + " has not supported yet", TAG);
  return false;
}

void Localization::Initialize() {
  LanguageData* data = languageData.Get();
  if (!data) {
    Logger::Error("Initialize: no language list (languageData) is set", TAG);
    return;
  }
  const std::string device = LanguageCodeForDevice(DeviceSystemLanguage());
  std::string language = OfflineData::ContainsKey(LANGUAGE_KEY) ? OfflineData::GetString(LANGUAGE_KEY) : device;
  // A stored code the list lacks (an older build's, a hand-edited store)
  // would leave every label showing its key: start in a language we have.
  if (!InfoFor(language, true)) {
    for (const std::string& candidate : {device, std::string("EN")}) {
      // FindLanguageInfo keeps the fallback quiet, since InfoFor has already logged the failure.
      if (data->FindLanguageInfo(candidate)) {
        language = candidate;
        break;
      }
    }
    // Still true when neither candidate matched, as language then keeps the rejected code.
    if (!data->FindLanguageInfo(language)) {
      if (data->infos.empty()) return;
      language = data->infos.front().Name;
    }
  }
  curLanguage = language;
  // The force is needed: curLanguage already equals language, and LoadLanguage would otherwise
  // return early without loading.
  LoadLanguage(language, true);
}

bool Localization::LoadLanguage(const std::string& language, bool forceLoad, std::function<void()> callbackDone) {
  if (language == curLanguage && !forceLoad) {
    if (callbackDone) callbackDone();
    return true;
  }
  LanguageData* data = languageData.Get();
  if (!data) {
    Logger::Error("LoadLanguage: no language list (languageData) is set", TAG);
    return false;
  }
  LanguageInfo* info = InfoFor(language, true);
  // Leaves before any state changes, so an unknown code keeps the present language intact.
  if (!info) return false;

  // Must come before curLanguage changes, because the release uses it to find the entry to clear.
  // A forced reload of "JP" also drops its font here and loads it again in the routine.
  ReleaseOnDemandFont();
  OfflineData::SetString(LANGUAGE_KEY, language);
  curLanguage = language;
  curLanguageInfo = info;
  StartRoutine(LoadingRoutine(language, std::move(callbackDone)));
  return true;
}

LanguageInfo* Localization::InfoFor(const std::string& language, bool report) {
  LanguageData* data = languageData.Get();
  if (!data) return nullptr;
  if (!IsPseudoLanguage(language)) return report ? data->GetLanguageInfo(language) : data->FindLanguageInfo(language);
  // A fresh copy each time, so it follows the English entry as it is now.
  LanguageInfo* english = report ? data->GetLanguageInfo("EN") : data->FindLanguageInfo("EN");
  if (!english) return nullptr;
  // Every call overwrites the same member, so pointers returned earlier see the new copy.
  pseudoInfo_ = *english;
  pseudoInfo_.Name = language;
  return &pseudoInfo_;
}

void Localization::ReleaseOnDemandFont() {
  if (!IsOnDemandFontLanguage(curLanguage)) return;
  // Texts that already show the font keep it: they name the font file, not
  // these objects.
  fontArchive_.reset();
  heldFont_.reset();
  heldOutline_.reset();
  LanguageData* data = languageData.Get();
  if (LanguageInfo* info = data ? data->FindLanguageInfo(curLanguage) : nullptr) {
    // The list entry outlives the held objects, so its references to them are dropped as well.
    // ApplyFont skips a null font or material.
    info->RegularFont = nullptr;
    info->RegularMaterial = nullptr;
    info->OutlineMaterial = nullptr;
  }
}

void Localization::LoadOnDemandFont(LanguageInfo& info) {
  std::string error;
  if (!Utils::IsSafeRelativeName(info.bundlePath)) {
    // A refused name skips Open, and the shared check below reports this error.
    error = "refusing the archive name \"" + info.bundlePath + "\"";
  } else {
    fontArchive_ = FontArchive::Open(platform::fs::StreamingAssetsPath() + "/" + info.bundlePath, error);
  }
  if (!fontArchive_) {
    Logger::Error("Cannot load the font archive of " + info.Name + ": " + error, TAG);
    return;
  }
  heldFont_ = fontArchive_->LoadFont(info.fontPath);
  if (!heldFont_) {
    Logger::Error("The font archive " + info.bundlePath + " has no font \"" + info.fontPath + "\"", TAG);
    return;
  }
  // Latin letters and digits fall back to the English font.
  heldFont_->fallbackFontAssetTable.clear();
  LanguageData* data = languageData.Get();
  if (LanguageInfo* english = data ? data->FindLanguageInfo("EN") : nullptr)
    heldFont_->fallbackFontAssetTable.emplace_back(english->RegularFont.Get());
  info.RegularFont = heldFont_.get();
  info.RegularMaterial = heldFont_->material.Get();
  heldOutline_ = fontArchive_->LoadMaterial(info.outlineMaterialPath);
  // A missing outline material is logged, but the font and its plain material stay in use.
  if (!heldOutline_)
    Logger::Error("The font archive " + info.bundlePath + " has no material \"" + info.outlineMaterialPath + "\"", TAG);
  info.OutlineMaterial = heldOutline_.get();
}

void Localization::ApplyLanguageFile(const std::string& language, const std::string& text) {
  if (text.empty()) {
    // An empty read keeps the old table, so labels go on showing the previous texts.
    Logger::Warning("Cannot find language " + language, TAG);
    return;
  }
  // The parser never replaces an existing key, so without this the old language's texts would win.
  contents().clear();
  ParseLanguageFile(text, contents());
  if (IsPseudoLanguage(language))
    for (auto& [key, value] : contents()) value = PseudoLocalize(value);
  Logger::Info("Init language done", TAG);
}

// Both parameters are taken by value, since the routine can outlive the caller's arguments.
engine::Routine Localization::LoadingRoutine(std::string language, std::function<void()> callbackDone) {
  // The name check skips the font when another language became current before this point.
  if (IsOnDemandFontLanguage(language) && curLanguageInfo && curLanguageInfo->Name == language)
    LoadOnDemandFont(*curLanguageInfo);
  std::string text;
  const std::string file = IsPseudoLanguage(language) ? std::string("EN") : language;
  co_await Utils::GetStreamingAssetText("Localizations/" + file + ".txt",
                                        [&text](const std::string& read) { text = read; });
  ApplyLanguageFile(language, text);
  co_await engine::WaitForEndOfFrame{};
  // Runs even if the font or the file failed to load, so it does not signal success.
  if (callbackDone) callbackDone();
}
