/*
 * Builds the world that the view-stack tests run in and the tools they use to drive and read it.
 * The fixture points the asset database at the packaged assets, instantiates the manager prefab
 * and registers two faulty controllers. Tests then add view templates as JSON, push them by name
 * and step frames. The Probe views in those templates write each hook to a journal and a frame map
 * that live outside the fixture, so the constructor clears both before each test.
 */
#include "tests/src/ui/viewstack/view_stack_test_env.h"

namespace viewtest {

// A function-local static, so probes can reach it without knowing the fixture. It outlives each
// test and keeps its lines until they are cleared.
std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

std::map<std::string, uint64_t>& Frames() {
  static std::map<std::string, uint64_t> frames;
  return frames;
}

std::string NameOf(const UIView* view) {
  if (!view) return "none";
  std::string name = view->GetGameObject()->GetName();
  const std::string clone = "(Clone)";
  // "Stuck(Clone)" has 12 characters and the suffix 7, so it is cut to the 5 of "Stuck". A name
  // that is nothing but the suffix is kept, so the result does not become empty.
  if (name.size() > clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
    name.resize(name.size() - clone.size());
  return name;
}

std::string Probe::Name() const { return NameOf(this); }

void Probe::Note(const std::string& hook) {
  std::string entry = Name() + ":" + hook;
  Journal().push_back(entry);
  // A hook heard again overwrites its frame, while the journal keeps both entries.
  Frames()[entry] = engine::Time::FrameCount();
}

void Probe::PlayShowAnimation() {
  // Noted before the base call, so hooks that the base sets off come later in the journal.
  Note("PlayShowAnimation");
  UIView::PlayShowAnimation();
}

void Probe::OnEndPlayingAnimShow() {
  Note("OnEndPlayingAnimShow");
  // The base call has to stay: the note alone would not end the show, and the queue would wait
  // behind it.
  UIView::OnEndPlayingAnimShow();
}

void Probe::PlayHideAnimation() {
  Note("PlayHideAnimation");
  UIView::PlayHideAnimation();
}

void Probe::OnEndPlayingAnimHide() {
  Note("OnEndPlayingAnimHide");
  UIView::OnEndPlayingAnimHide();
}

// Remembers the old asset root before replacing it. As the fixture's first member, the guard sets
// the root before the world is made and restores it after the world is gone. Without the
// environment variable the root stays unchanged and found stays false.
ViewStackTest::RootGuard::RootGuard() : previous(engine::AssetDatabase::Root()) {
  platform::log::SetConsoleEnabled(false);
  if (const char* assets = std::getenv("DOODLEWICK_ASSETS")) {
    engine::AssetDatabase::SetRoot(assets);
    found = true;
  }
}

ViewStackTest::RootGuard::~RootGuard() {
  engine::AssetDatabase::SetRoot(previous);
  platform::log::SetConsoleEnabled(true);
}

namespace {

// Show and hide clips without their end events: the view never leaves its transition.
constexpr const char* NO_END_CONTROLLER = R"({
  "parameters": [ { "name": "Show", "type": "trigger" }, { "name": "Hide", "type": "trigger" } ],
  "states": [ { "name": "Idle" }, { "name": "Show", "clip": "Show" }, { "name": "Hide", "clip": "Hide" } ],
  "transitions": [ { "from": "Any", "to": "Show", "conditions": [ { "trigger": "Show" } ] },
                   { "from": "Any", "to": "Hide", "conditions": [ { "trigger": "Hide" } ] } ],
  "clips": {
    "Show": { "length": 0.1, "tracks": [ { "property": "alpha", "keys": [ { "t": 0, "value": 0 }, { "t": 0.1, "value": 1 } ] } ],
              "events": [ { "t": 0, "function": "OnStartPlayingAnimShow" } ] },
    "Hide": { "length": 0.1, "tracks": [ { "property": "alpha", "keys": [ { "t": 0, "value": 1 }, { "t": 0.1, "value": 0 } ] } ] } } })";

// A controller that plays, but knows neither "Show" nor "Hide".
constexpr const char* TRIGGERLESS_CONTROLLER = R"({
  "parameters": [ { "name": "Open", "type": "bool" } ],
  "states": [ { "name": "Idle" } ] })";

// The assertion only leaves this helper, not its caller, and it needs a function that returns
// void.
void AddController(engine::World& world, const std::string& path, const char* text) {
  std::string error;
  auto controller = engine::AnimatorController::FromJson(engine::Json::parse(text), path, error);
  ASSERT_TRUE(error.empty()) << error;
  world.Assets().Add(path, std::move(controller));
}

}  // namespace

// Fatal assertions cannot be used in a constructor, so failures here only leave found false or
// manager null. SetUp turns either into a failure before the test body runs.
ViewStackTest::ViewStackTest() {
  Journal().clear();
  Frames().clear();
  if (!root.found) return;
  if (engine::Prefab* prefab = engine::Resources::LoadPrefab("UI/UIManager"))
    if (engine::GameObject* object = engine::Instantiate(prefab)) manager = object->GetComponent<UIManager>();
  AddController(world, "Test/NoEndController", NO_END_CONTROLLER);
  AddController(world, "Test/TriggerlessController", TRIGGERLESS_CONTROLLER);
}

ViewStackTest::~ViewStackTest() = default;

void ViewStackTest::SetUp() {
  ASSERT_TRUE(root.found) << "DOODLEWICK_ASSETS is not set";
  ASSERT_NE(manager, nullptr) << "the packaged UIManager prefab did not load";
  ASSERT_EQ(UIManager::Instance(), manager);
}

// Writes the template as JSON and sends it through the prefab parser, so a test view is made from
// a parsed template just as a packaged one is. The template must be added before the first push
// that names it.
void ViewStackTest::AddView(const std::string& name, bool fullscreen, Anim anim, const std::string& type) {
  engine::Json components = engine::Json::array();
  // Anchors from 0 to 1 with no size difference stretch the view over its whole parent.
  components.push_back({{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}});
  components.push_back({{"type", "CanvasGroup"}});
  switch (anim) {
    case Anim::None: break;
    case Anim::Packaged: components.push_back({{"type", "Animator"}, {"controller", "Animations/ViewShowHide"}}); break;
    case Anim::NoEnd: components.push_back({{"type", "Animator"}, {"controller", "Test/NoEndController"}}); break;
    case Anim::Disabled:
      components.push_back({{"type", "Animator"}, {"enabled", false}, {"controller", "Animations/ViewShowHide"}});
      break;
    case Anim::NoController: components.push_back({{"type", "Animator"}}); break;
    case Anim::NoTrigger: components.push_back({{"type", "Animator"}, {"controller", "Test/TriggerlessController"}}); break;
  }
  // The type must be a registered component name, such as those at the end of the file.
  components.push_back({{"type", type}, {"isFullscreen", fullscreen}});
  engine::Json prefab = {{"name", name}, {"components", components}};
  std::string path = "Test/" + name;
  auto parsed = engine::content::ParsePrefab(prefab.dump(), path);
  ASSERT_NE(parsed, nullptr) << "test template " << path << " was refused";
  world.Assets().Add(path, std::move(parsed));
}

// Only for views whose push finishes within the call, because the callback writes to locals that
// end with it. A push that fails also calls back, so the result can be null without a failure
// being reported here.
UIView* ViewStackTest::PushNow(const std::string& name, UILayer layer) {
  UIView* pushed = nullptr;
  bool called = false;
  manager->PushView("Test/" + name, layer, [&](UIView* view) {
    called = true;
    pushed = view;
  });
  EXPECT_TRUE(called) << "the push of " << name << " did not complete inside the call";
  return pushed;
}

int ViewStackTest::StepUntil(const std::function<bool()>& done, int maxFrames) {
  int frames = 0;
  // The condition is tested first, so one that already holds costs no frame and returns 0. At the
  // default limit of 200 frames, 4 s of game time pass before the wait is given up.
  while (!done()) {
    if (frames == maxFrames) {
      // The failure is not fatal: the caller goes on, and its own checks then show the state the
      // wait got stuck in.
      ADD_FAILURE() << "still waiting after " << maxFrames << " frames";
      break;
    }
    world.Step(DT);
    ++frames;
  }
  return frames;
}

std::string ViewStackTest::StackOf(UILayer layer) const {
  std::string out;
  for (const engine::Ref<UIView>& view : manager->GetStack(layer)) {
    if (!out.empty()) out += ' ';
    out += NameOf(view.Get());
    // A destroyed view still in the stack appears as "none" without a sign, so it cannot be
    // mistaken for a live one.
    if (view) out += view->IsActive() ? '+' : '-';
  }
  return out;
}

}  // namespace viewtest

// The string is the type name that AddView writes into its templates, so the two must match. Probe
// adds only its base here, which is how a look-up of OnClose on a Probe reaches the method of
// UIView.
DW_REGISTER_COMPONENT(viewtest::Probe, "ViewStackTest.Probe") { t.Base<UIView>(); }
DW_REGISTER_COMPONENT(viewtest::Panel, "ViewStackTest.Panel") { t.Base<viewtest::Probe>(); }
