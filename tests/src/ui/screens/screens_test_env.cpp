/*
 * Builds the world the screen tests run in, on top of a throwaway asset folder. ContentRoot fills
 * that folder with links to the packaged assets and turns links into real folders and files only
 * where a test writes. ScreensTest then makes the world, the event hub, the application and the UI
 * manager from it, and its helpers step frames until a push, a tap or a language load has
 * finished. At the end of a test, warnings that were not allowed beforehand fail it.
 */
#include "tests/src/ui/screens/screens_test_env.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "platform/fs/fs.h"
#include "platform/kv/kv.h"

namespace screenstest {

namespace fs = std::filesystem;

namespace {

// Every entry of `from` linked into the real folder `to`.
void LinkEntries(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Errors go into ec and are passed over: an unreadable folder links nothing, and a name already
  // present keeps its entry.
  for (const auto& entry : fs::directory_iterator(from, ec)) fs::create_symlink(entry.path(), to / entry.path().filename(), ec);
}

}  // namespace

ContentRoot::ContentRoot() : root_(folder_.Path()) {
  guard_.Quiet();
  const char* assets = std::getenv("DOODLEWICK_ASSETS");
  // Leaving here keeps Found() false. The fixture then makes no world, and SetUp fails with a
  // message.
  if (!assets || !fs::is_directory(assets)) return;
  packaged_ = assets;
  LinkEntries(packaged_, root_);
  // The fixture's own level list replaces the packaged scenes.
  std::error_code ec;
  // At this point "scenes" is a link, so only the link is removed and the packaged folder keeps
  // its files.
  fs::remove(fs::path(root_) / "scenes", ec);
  fs::create_directories(fs::path(root_) / "scenes");
  Write("scenes/build.json", R"({ "scenes": ["Boot"] })");
  Write("scenes/Boot.json", R"({ "objects": [] })");
  guard_.UseAssetRoot(root_);
  guard_.UseDataFolder(data_.Path());
  found_ = true;
}

ContentRoot::~ContentRoot() = default;

// Walks down the path and swaps each linked folder for a real one holding links to the same
// entries. For "streaming/Localizations", first streaming and then Localizations become real,
// while their siblings stay links.
void ContentRoot::Unfold(const fs::path& relative) {
  fs::path real = root_;
  fs::path packaged = packaged_;
  for (const fs::path& part : relative) {
    real /= part;
    packaged /= part;
    if (fs::is_symlink(real)) {
      std::error_code ec;
      fs::remove(real, ec);
      fs::create_directories(real);
      LinkEntries(packaged, real);
    } else if (!fs::exists(real)) {
      fs::create_directories(real);
    }
  }
}

void ContentRoot::Write(const std::string& relative, const std::string& text) {
  const fs::path file = fs::path(root_) / relative;
  Unfold(fs::path(relative).parent_path());
  std::error_code ec;
  // Opening a link for writing would change the packaged file behind it, so the link goes first.
  if (fs::is_symlink(file)) fs::remove(file, ec);
  std::ofstream(file, std::ios::binary) << text;
}

// ---- The world ------------------------------------------------------------------------

ScreensTest::ScreensTest() {
  // Records, hooks, the observer and the texts belong to the process, so what an earlier test left
  // is cleared before the world is made.
  TapGame::Game::ResetRecords();
  ScreenHooks::Get() = ScreenHooks{};
  HapticFeedback::SetObserver({});
  Localization::ResetContents();
  if (!content.Found()) return;
  world = std::make_unique<engine::World>();
  engine::Screen::SetSize(540, 960);
  engine::Screen::SetSafeArea({0, 0, 540, 960});
  hub = engine::GameObject::Create("EventListener")->AddComponent<EventListener>();
  app = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
  if (engine::Prefab* prefab = engine::Resources::LoadPrefab("UI/UIManager"))
    if (engine::GameObject* object = engine::Instantiate(prefab)) manager = object->GetComponent<UIManager>();
}

ScreensTest::~ScreensTest() {
  // The world goes first, while the hooks and the assets path its objects may use are still set.
  world.reset();
  platform::fs::SetAssetsPath("");
  ScreenHooks::Get() = ScreenHooks{};
  HapticFeedback::SetObserver({});
  Localization::ResetContents();
}

void ScreensTest::SetUp() {
  ASSERT_TRUE(content.Found()) << "DOODLEWICK_ASSETS does not name the packaged assets";
  ASSERT_NE(manager, nullptr) << "the packaged UIManager prefab did not load";
}

// The condition is checked before each step and once after the last, so one that already holds
// costs no frame.
bool ScreensTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (done()) return true;
    world->Step(DT);
  }
  return done();
}

void ScreensTest::Tap(engine::Vector2 at) {
  auto& input = engine::InputSystem::Current();
  input.InjectPointerDown(0, at);
  Frames(1);
  input.InjectPointerUp(0, at);
  Frames(1);
}

UIView* ScreensTest::Push(const std::string& path, UILayer layer) {
  UIView* pushed = nullptr;
  bool done = false;
  manager->PushView(path, layer, [&](UIView* view) {
    pushed = view;
    done = true;
  });
  if (!StepUntil([&] { return done; })) ADD_FAILURE() << path << " did not finish its show";
  if (!pushed) {
    std::string lines;
    for (const std::string& line : log.AtLeast(platform::log::Level::Warning)) lines += "\n  " + line;
    ADD_FAILURE() << path << " gave no view; warnings so far:" << lines;
  }
  return pushed;
}

bool ScreensTest::LoadLanguage(const std::string& code) {
  if (!localization) {
    // Made on the first call and kept, so later calls only change its language.
    localization = engine::GameObject::Create("Localization")->AddComponent<Localization>();
    localization->languageData = world->Assets().Load<LanguageData>("Localization/LanguageData");
  }
  bool done = false;
  if (!localization->LoadLanguage(code, true, [&done] { done = true; })) return false;
  return StepUntil([&] { return done; }, 10);
}

void ScreensTest::WriteLanguageFile(const std::string& code, const std::string& lines) {
  content.Write("streaming/Localizations/" + code + ".txt", lines);
  platform::fs::SetAssetsPath(content.Path());
}

void ScreensTest::TearDown() {
  for (const std::string& line : log.AtLeast(platform::log::Level::Warning)) {
    bool allowed = false;
    // An allowed warning is matched by any part of its text.
    for (const std::string& part : allowedWarnings_) allowed |= line.find(part) != std::string::npos;
    if (!allowed) ADD_FAILURE() << "unexpected log line: " << line;
  }
}

// ---- The tap game ----------------------------------------------------------------------

std::string EmptyLevelScene() { return R"({ "objects": [ { "name": "Scenery" } ] })"; }

std::string PlainViewPrefab(const std::string& name) {
  return R"({ "name": ")" + name + R"(", "components": [
    { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
    { "type": "UIView" } ] })";
}

}  // namespace screenstest
