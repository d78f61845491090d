// Checks of the shipped language content: the nine language files, the keys
// the screens and levels name, and the packaged language list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/src/localization/localization_test_env.h"

namespace {

namespace fs = std::filesystem;
using l10n_test::LocalizationTest;

// Asked for at each call and not stored, so it follows the assets path set at that moment.
std::string Packaged() { return platform::fs::AssetsPath(); }

// A missing file is recorded as a failure and then read as empty text, so the caller gets a table
// and can go on to the other languages. The number of malformed lines goes to faults when one is
// given.
LocalizationTable ReadLanguage(const std::string& code, int* faults = nullptr) {
  LocalizationTable table;
  std::optional<std::string> text = platform::fs::ReadFile(Packaged() + "/streaming/Localizations/" + code + ".txt");
  EXPECT_TRUE(text.has_value()) << code;
  const int bad = ParseLanguageFile(text.value_or(""), table);
  if (faults) *faults = bad;
  return table;
}

// The placeholders of a composite format ("{0}", "{1}").
std::multiset<std::string> Placeholders(const std::string& text) {
  // Matches bare numbers in braces only; a placeholder with a format after the number would not be
  // counted. The expression is static so that it is compiled once.
  static const std::regex PLACEHOLDER(R"(\{[0-9]+\})");
  // A multiset ignores order but counts repeats: a translation may swap {0} and {1}, yet using {0}
  // twice where English has it once is a difference.
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), PLACEHOLDER); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// An empty string is blank too, since the search then finds nothing.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

TEST(LanguageContent, EveryLanguageHoldsEveryEnglishKeyWithItsPlaceholders) {
  int faults = 0;
  const LocalizationTable english = ReadLanguage("EN", &faults);
  EXPECT_EQ(faults, 0);
  ASSERT_FALSE(english.empty());
  // English is in the list as well, so its own texts also pass through the blank and carriage
  // return checks.
  for (const char* code : LANGUAGE_CODES) {
    const LocalizationTable table = ReadLanguage(code, &faults);
    EXPECT_EQ(faults, 0) << code << " has lines without a bar";
    for (const auto& [key, text] : english) {
      auto it = table.find(key);
      if (it == table.end()) {
        // Records the gap and moves on, so one run lists the missing keys; the checks below would
        // otherwise read through an end iterator.
        ADD_FAILURE() << code << " lacks " << key;
        continue;
      }
      EXPECT_FALSE(IsBlank(it->second)) << code << " " << key << " is blank";
      EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << code << " " << key << ": \"" << it->second << "\"";
      EXPECT_EQ(it->second.find('\r'), std::string::npos) << code << " " << key << " ends in a carriage return";
    }
    // The reverse direction. With the loop above it makes the key sets equal, so a key deleted
    // from English alone is noticed.
    for (const auto& [key, text] : table)
      EXPECT_TRUE(english.count(key)) << code << " has " << key << ", which English lacks";
  }
}

TEST(LanguageContent, TranslationsAreNotEnglishLeftovers) {
  const LocalizationTable english = ReadLanguage("EN");
  // Short words that stay the same in several languages.
  const std::set<std::string> shared = {"UI_OK"};
  // Compares whole texts with their English source. Keys in shared are exempt, and a key missing
  // from a table is passed over here because the test above reports it.
  for (const char* code : LANGUAGE_CODES) {
    if (std::string(code) == "EN") continue;
    const LocalizationTable table = ReadLanguage(code);
    int same = 0;
    for (const auto& [key, text] : english)
      if (!shared.count(key) && table.count(key) && table.at(key) == text) ++same, ADD_FAILURE() << code << " " << key;
    EXPECT_EQ(same, 0) << code;
  }
}

// The level names of every level scene packaged.
std::set<std::string> LevelNames() {
  std::set<std::string> levels;
  // The whole name must match: letters, one underscore, an optional Gen and digits. Maze_3 and
  // Maze_Gen3 count as levels, while a name with a second underscore or without a number does not.
  static const std::regex LEVEL(R"([A-Za-z]+_(Gen)?[0-9]+)");
  std::error_code ec;
  // With an error code a missing folder gives an empty range instead of an exception; the caller
  // then fails on the empty set.
  for (const auto& entry : fs::directory_iterator(Packaged() + "/scenes", ec)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && std::regex_match(name, LEVEL)) levels.insert(name);
  }
  return levels;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(LanguageContent, EnglishHoldsEveryKeyTheScreensAndLevelsName) {
  const LocalizationTable english = ReadLanguage("EN");
  std::vector<std::string> keys = {"UI_LEVEL", "UI_SMART", "UI_COMEBACKTOMOROW"};
  // The phrases are numbered from 1 to 68 inclusive, so a change in their number must be made here
  // too.
  for (int i = 1; i <= 68; ++i) keys.push_back("ENDING_PHRASE_" + std::to_string(i));
  const std::set<std::string> levels = LevelNames();
  EXPECT_FALSE(levels.empty()) << "no level scene is packaged";
  // Each level needs a title, a hint and an end text: Maze_3 asks for MAZE_3, HINT_MAZE_3 and
  // END_MAZE_3.
  for (const std::string& level : levels) {
    keys.push_back(Upper(level));
    keys.push_back("HINT_" + Upper(level));
    keys.push_back("END_" + Upper(level));
  }
  for (const std::string& key : keys) {
    // A generated level may share its game's text.
    const std::optional<SharedLevelKey> shared = SharedKeyOfGeneratedLevel(key);
    EXPECT_TRUE(english.count(key) || (shared && english.count(shared->key))) << key;
  }
  // Fatal, because at() below throws when a key is absent.
  ASSERT_TRUE(english.count("UI_LEVEL") && english.count("UI_SMART"));
  EXPECT_EQ(Placeholders(english.at("UI_LEVEL")), std::multiset<std::string>{"{0}"});
  EXPECT_EQ(Placeholders(english.at("UI_SMART")), std::multiset<std::string>{"{0}"});
}

// Every String_ID of a label component in the packaged scenes and prefabs.
void CollectLabelKeys(const nlohmann::json& j, const std::string& file,
                      std::vector<std::pair<std::string, std::string>>& out) {
  // Only these component types are taken as labels. A new label component has to be added here, or
  // its keys go unchecked.
  static const std::set<std::string> LABELS = {"AutoLoadLocalization", "AutoLoadLocalizationUGUI",
                                               "CalculatorQuestionLocalization"};
  if (j.is_object()) {
    auto type = j.find("type");
    auto key = j.find("String_ID");
    // The type and the key must sit in the same object. A label without a string key fails the
    // test, but the walk goes on.
    if (type != j.end() && type->is_string() && LABELS.count(type->get<std::string>())) {
      if (key != j.end() && key->is_string()) out.emplace_back(file, key->get<std::string>());
      else ADD_FAILURE() << file << ": a " << type->get<std::string>() << " without a String_ID";
    }
    // Descends into labels too, so components nested at any depth are reached.
    for (const auto& [name, value] : j.items()) CollectLabelKeys(value, file, out);
  } else if (j.is_array()) {
    for (const auto& value : j) CollectLabelKeys(value, file, out);
  }
}

TEST(LanguageContent, EveryLabelInTheScenesAndPrefabsNamesAnEnglishKey) {
  const LocalizationTable english = ReadLanguage("EN");
  std::vector<std::pair<std::string, std::string>> labels;
  for (const char* folder : {"/resources", "/scenes"}) {
    // The error code makes a missing folder yield no entries, so that alone does not fail this
    // test.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(Packaged() + folder, ec)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // Parsing without exceptions returns a discarded value for broken text, which the next line
      // tests.
      nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
      if (j.is_discarded()) continue;  // the content tests name broken files
      CollectLabelKeys(j, entry.path().filename().string(), labels);
    }
  }
  for (const auto& [file, key] : labels) EXPECT_TRUE(english.count(key)) << file << ": " << key;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class PackagedLanguageList : public LocalizationTest {};

TEST_F(PackagedLanguageList, HoldsEveryLanguageWithItsFontAndFile) {
  LanguageData* data = PackagedLanguages();
  ASSERT_NE(data, nullptr);
  // Fatal, since the loop below indexes both lists by the same position. The order must match as
  // well as the number.
  ASSERT_EQ(data->infos.size(), LANGUAGE_CODES.size());
  for (std::size_t i = 0; i < LANGUAGE_CODES.size(); ++i) EXPECT_EQ(data->infos[i].Name, LANGUAGE_CODES[i]);

  std::string error;
  // Opened once, as the languages with on-demand fonts are all expected to name this same archive.
  auto archive = FontArchive::Open(packaged_ + "/streaming/Fonts/NotoSansCJK-Regular.ttc", error);
  ASSERT_NE(archive, nullptr) << error;
  for (const LanguageInfo& info : data->infos) {
    EXPECT_TRUE(fs::is_regular_file(packaged_ + "/streaming/Localizations/" + info.Name + ".txt")) << info.Name;
    EXPECT_TRUE(fs::is_regular_file(packaged_ + "/resources/" + info.languageSprite)) << info.languageSprite;
    // A language gets its font in one of two ways. On-demand ones name paths inside the archive
    // and hold no font reference in the list; the others must hold their font and materials, with
    // a font file the system can supply.
    if (IsOnDemandFontLanguage(info.Name)) {
      EXPECT_EQ(packaged_ + "/streaming/" + info.bundlePath, archive->Path()) << info.Name;
      EXPECT_NE(archive->LoadFont(info.fontPath), nullptr) << info.Name;
      EXPECT_NE(archive->LoadMaterial(info.outlineMaterialPath), nullptr) << info.Name;
      EXPECT_EQ(info.RegularFont.Get(), nullptr) << info.Name << "'s font comes from the archive only";
    } else {
      ASSERT_NE(info.RegularFont.Get(), nullptr) << info.Name;
      EXPECT_FALSE(engine::gfx::FindSystemFont(info.RegularFont->file).empty()) << info.RegularFont->file;
      EXPECT_NE(info.RegularMaterial.Get(), nullptr) << info.Name;
      EXPECT_NE(info.OutlineMaterial.Get(), nullptr) << info.Name;
    }
  }
  // Every language the device mapping can pick is in the list.
  for (int l = 0; l <= static_cast<int>(SystemLanguage::Vietnamese); ++l)
    EXPECT_NE(data->FindLanguageInfo(LanguageCodeForDevice(static_cast<SystemLanguage>(l))), nullptr) << l;
}

TEST_F(PackagedLanguageList, TheStartupPrefabLoadsEachLanguage) {
  // Set before the prefab is loaded, so that resources and language files come from the packaged
  // content.
  platform::fs::SetAssetsPath(packaged_);
  engine::Prefab* prefab = engine::Resources::LoadPrefab("Localization/Localization");
  ASSERT_NE(prefab, nullptr);
  // Creating the prefab's objects is what provides the manager that Instance returns next.
  engine::Instantiate(prefab);
  Localization* manager = Localization::Instance();
  ASSERT_NE(manager, nullptr);
  for (const char* code : LANGUAGE_CODES) {
    // Emptied for each language, so a warning found below belongs to the load just made.
    log_.Clear();
    ASSERT_TRUE(LoadAndWait(*manager, code)) << code;
    // Indexing the first warning is fine although the list is normally empty: the message is
    // evaluated only when the check has failed.
    EXPECT_TRUE(log_.AtLeast(platform::log::Level::Warning).empty()) << code << ": " << log_.AtLeast(platform::log::Level::Warning)[0];
    // A text equal to its key counts as not translated.
    EXPECT_NE(Localization::GetTextWithID("UI_LEVEL"), "UI_LEVEL") << code;
    // By now on-demand languages must have a font too, though their packaged entries start without
    // one.
    EXPECT_NE(manager->CurrentLanguageInfo()->RegularFont.Get(), nullptr) << code;
  }
}

}  // namespace
