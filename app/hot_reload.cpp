/*
 * Brings edited content files into the running game in three steps: take the changed paths from
 * the folder watcher, test each file, then drop the cached copy so that the next load reads the
 * new one. Scenes and resources also leave a restart request in restartScene_, which outlives the
 * frame until the level can be restarted. Language files are loaded again on the spot and need no
 * restart. Faults from one poll are gathered into a single on-screen report, built when first
 * needed and reused afterwards.
 */
#include "app/hot_reload.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/console/console.h"
#include "platform/log/log.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screens.h"
#include "src/ui/viewstack/viewstack.h"

namespace app {
namespace {

constexpr const char* SCENES = "scenes/";
constexpr const char* RESOURCES = "resources/";
constexpr const char* LANGUAGES = "streaming/Localizations/";
// What restartScene_ holds when whichever level runs must restart.
const std::string ANY_LEVEL = "*";
// In front of every screen of the game, when there is no overlay layer.
constexpr int REPORT_SORTING_ORDER = 30000;

// rfind with position 0 can match only at the start, so the rest of the text is not searched.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, const char* suffix) {
  std::string s(suffix);
  // The size test comes first because the subtraction would wrap round for a text shorter than the
  // suffix.
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

std::string Stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Why a changed content file cannot replace the running one ("" when it can).
std::string Check(const std::string& path, const std::string& file, bool scene) {
  // Scenes and prefabs are parsed here only to see whether they load; the result is thrown away
  // and the game reads the file again after the cache is dropped.
  std::optional<std::string> text = platform::fs::ReadFile(path);
  if (!text) return "cannot be read";
  if (scene) return engine::content::ParseScene(*text, file) ? "" : "is not a scene that loads (see the log)";
  // With exceptions switched off, a syntax error comes back as a discarded value, so a
  // half-written file gives a message and does not throw out of the frame loop.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) return "is not JSON";
  if (!j.is_object()) return "does not hold an object";
  // A prefab is an object tree; other resources name their type.
  if (!j.contains("type") && !engine::content::ParsePrefab(*text, file)) return "is not a prefab that loads (see the log)";
  return "";
}

engine::Color ErrorColour() {
  // Unpacks 0xRRGGBB into channels from 0 to 1: 0xFF8000 would give 1, about 0.5 and 0.
  uint32_t rgb = platform::console::ColorOf(platform::console::LogKind::Error);
  return engine::Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1.0f);
}

}  // namespace

bool ContentReloader::Start(const std::string& assetsRoot) {
  root_ = assetsRoot;
  return watcher_.Start(assetsRoot);
}

void ContentReloader::Poll(engine::World& world) {
  std::vector<std::string> faults;
  bool loaded = false;
  for (const std::string& file : watcher_.Poll()) {
    std::string fault = Apply(world, file);
    if (fault == "-") continue;  // not content the game reloads
    if (fault.empty()) {
      loaded = true;
      platform::log::Info("Content: reloaded " + file);
    } else {
      platform::log::Warning("Content: " + file + " " + fault + "; the old content keeps running");
      faults.push_back(file + " " + fault + "; the old content keeps running");
    }
  }
  // A fault outranks files that loaded in the same poll. When the poll brought only ignored files,
  // or none, neither branch runs and the report stays as it was.
  if (!faults.empty()) {
    std::string text;
    for (const std::string& f : faults) {
      if (!text.empty()) text += '\n';
      text += f;
    }
    ShowReport(text);
  } else if (loaded) {
    ShowReport("");
  }
  // Tried on every call, not just after a change, because RestartLevel answers false while a level
  // is loading and the request has to wait.
  if (!restartScene_.empty() && RestartLevel(world)) restartScene_.clear();
}

// Has a third result besides "" and a fault: "-" for a file that is not reloaded, which Poll
// passes over without a log line. The file is relative to root_, with "/" between folders.
std::string ContentReloader::Apply(engine::World& world, const std::string& file) {
  std::string path = root_ + "/" + file;
  std::error_code ec;
  bool exists = std::filesystem::exists(path, ec);
  // Position 7 is just past "scenes/", so a further slash means a subfolder: "scenes/old/a.json"
  // is not taken as a scene.
  if (StartsWith(file, SCENES) && EndsWith(file, ".json") && file.find('/', 7) == std::string::npos) {
    std::string name = Stem(file);
    // build.json is the scene list, not a scene. A deleted file is ignored too, so the parsed
    // scene stays in use.
    if (name == "build" || !exists) return "-";
    // The check has to come before Forget: once the parsed copy is dropped, a broken file would
    // leave nothing to fall back on.
    if (std::string fault = Check(path, file, true); !fault.empty()) return fault;
    world.Catalog().Forget(name);
    restartScene_ = name;
    return "";
  }
  if (StartsWith(file, RESOURCES) && EndsWith(file, ".json")) {
    if (!exists) return "-";
    if (std::string fault = Check(path, file, false); !fault.empty()) return fault;
    // The asset key is the path without folder prefix and ".json" (5 characters):
    // "resources/ui/Button.json" becomes "ui/Button".
    std::string key = file.substr(std::string(RESOURCES).size());
    key.resize(key.size() - 5);
    world.Assets().Forget(key);
    // Whatever the level uses of it comes back with the level.
    if (restartScene_.empty()) restartScene_ = ANY_LEVEL;
    return "";
  }
  if (StartsWith(file, LANGUAGES) && EndsWith(file, ".txt")) {
    Localization* localization = Localization::Instance();
    std::string code = Stem(file);
    // Only the language in use is loaded again; a change to another one is ignored.
    if (!exists || !localization || localization->CurrentLanguage() != code) return "-";
    std::optional<std::string> text = platform::fs::ReadFile(path);
    if (!text || text->empty()) return "is empty or cannot be read";
    localization->LoadLanguage(code, true);
    return "";
  }
  return "-";
}

// True means the request is settled, whether or not anything was restarted; false keeps it for the
// next poll.
bool ContentReloader::RestartLevel(engine::World& world) {
  UIManager* ui = UIManager::Instance();
  GameView* view = nullptr;
  if (ui)
    for (const engine::Ref<UIView>& ref : ui->GetStack(UILayer::FOREGROUND))
      if (auto* v = engine::ComponentCast<GameView>(ref.Get())) view = v;
  GameApplication* application = GameApplication::Instance();
  std::string level = application ? application->GetLevelName() : "";
  if (view && !level.empty()) {
    // Another level's file: it is read anew when that level comes.
    if (restartScene_ != ANY_LEVEL && restartScene_ != level) return true;
    if (view->IsLoadingLevel()) return false;  // after the load under way
    platform::log::Info("Content: restarting level " + level);
    view->RefreshLevel();
    return true;
  }
  // No level under the game view (a scene opened with --scene): that scene again.
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // For ANY_LEVEL the name is the active scene's own, so only the build index decides. A named
  // scene that is not the active one is not loaded, and the request still counts as settled.
  std::string name = restartScene_ == ANY_LEVEL ? (active ? active->GetName() : "") : restartScene_;
  if (active && active->GetName() == name && world.Catalog().BuildIndexOf(name) >= 0) engine::SceneManager::LoadScene(name);
  return true;
}

void ContentReloader::ShowReport(const std::string& text) {
  report_ = text;
  if (!text_) {
    // Clearing a report that was never built creates nothing.
    if (text.empty()) return;
    engine::Transform* parent = nullptr;
    UIManager* ui = UIManager::Instance();
    constexpr size_t OVERLAY = static_cast<size_t>(UILayer::OVERLAY);
    // The size test guards the index. Without an overlay root, parent stays null and the report
    // gets its own canvas, kept across scene loads.
    if (ui && ui->LayerRoots.size() > OVERLAY) parent = ui->LayerRoots[OVERLAY].Get();
    engine::GameObject* root = engine::GameObject::Create("Content Report", parent);
    if (!parent) {
      engine::DontDestroyOnLoad(root);
      root->AddComponent<engine::Canvas>()->sortingOrder = REPORT_SORTING_ORDER;
    }
    auto* rect = root->AddComponent<engine::RectTransform>();
    // Stretched along the top edge: on a parent 1080 wide the label is 1060 wide and 160 high, 10
    // below the top.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {-20, 160};
    rect->anchoredPosition = {0, -10};
    engine::Text* label = root->AddComponent<engine::Text>();
    label->color = ErrorColour();
    label->fontSize = 22;
    // File names and messages are shown literally, so nothing in them is read as markup; the label
    // also lets taps through to the game.
    label->richText = false;
    label->raycastTarget = false;
    overlay_ = root;
    text_ = label;
  }
  text_->text = text;
  // overlay_ is set together with text_, so the one test above covers both.
  overlay_->SetActive(!text.empty());
}

}  // namespace app
