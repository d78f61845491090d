/*
 * Turns JSON text into live objects and compares them with what the text said. Prefab or scene
 * text is parsed, instantiated in a World, and read back through a registered test component whose
 * fields and methods the text names. One shared prefab text gives most tests a root, a child and a
 * grandchild that refer to one another by path, so copies and nested placements can be checked for
 * pointing into the right tree. Where the text is malformed, the result under test is an empty
 * return plus a log line. Tests that place prefabs by name write those files into a ContentFolder
 * before loading.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;

namespace {

// Test components with one field of each kind the loader handles.
class Gadget : public Component {
 public:
  // The defaults differ from the values in the shared prefab text, so a field the loader skipped
  // fails its comparison.
  float speed = 1;
  int count = 0;
  bool on = false;
  std::string label;
  Vector3 offset{0, 0, 0};
  Color tint = Color::White();
  std::vector<int> steps;
  // The text gives both references as paths to objects. For target the object's Transform is
  // taken, for buddy the Gadget found on that object.
  Ref<Transform> target;
  Ref<Gadget> buddy;
  EventWiring onFire;
  // Collects the wired calls that reached this instance, in order of arrival, so a test can tell
  // which copy an event hit.
  std::vector<std::string> received;
  bool awokeWithTarget = false;

  void Awake() override { awokeWithTarget = static_cast<bool>(target) || !target.IsDangling(); }
  void OnPing() { received.push_back("ping"); }
  // The int comes from the "arg" of the wired call: an arg of 7 is recorded as "value 7".
  void OnValue(int v) { received.push_back("value " + std::to_string(v)); }
};

// These strings are the keys the JSON uses. A key that is not registered here is refused as an
// unknown field, and a method that is not registered cannot be named in a wired call, so a new
// member needs its own line.
DW_REGISTER_COMPONENT(Gadget, "Test.Gadget") {
  t.Field("speed", &Gadget::speed);
  t.Field("count", &Gadget::count);
  t.Field("on", &Gadget::on);
  t.Field("label", &Gadget::label);
  t.Field("offset", &Gadget::offset);
  t.Field("tint", &Gadget::tint);
  t.Field("steps", &Gadget::steps);
  t.Field("target", &Gadget::target);
  t.Field("buddy", &Gadget::buddy);
  t.Field("onFire", &Gadget::onFire);
  t.Method("OnPing", &Gadget::OnPing);
  t.Method("OnValue", &Gadget::OnValue);
}

// Paths in a prefab start below its root, so "Arm/Hand" is the grandchild and "Rig" is not part of
// it. The steps are out of numeric order on purpose of the comparison: a loader that sorted them
// would fail. The last onFire entry names no component, which sends SetActive to the object
// itself.
const char* GOOD_PREFAB = R"({
  "name": "Rig", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [ { "type": "Test.Gadget", "speed": 2.5, "count": 4, "on": true, "label": "hi",
                    "offset": [1, 0, 0], "tint": "#FF000080", "steps": [3, 1, 2],
                    "target": "Arm/Hand", "buddy": "Arm",
                    "onFire": [ { "target": "Arm", "component": "Test.Gadget", "method": "OnPing" },
                                { "target": "Arm", "component": "Test.Gadget", "method": "OnValue", "arg": 7 },
                                { "target": "Arm/Hand", "method": "SetActive", "arg": false } ] } ],
  "children": [
    { "name": "Arm", "components": [ { "type": "Test.Gadget", "target": "." } ],
      "children": [ { "name": "Hand" } ] }
  ]
})";

}  // namespace

// Checks the root's plain values first, then the references, and fires the event last, because
// firing it deactivates Hand and fills the lists of the Arm's Gadget.
TEST(Content, ReadsEveryFieldKindAndWiresCalls) {
  World world;
  auto prefab = content::ParsePrefab(GOOD_PREFAB, "Rig.json");
  ASSERT_TRUE(prefab);
  GameObject* rig = Instantiate(prefab.get());
  ASSERT_TRUE(rig);
  EXPECT_EQ(rig->GetName(), "Rig(Clone)");
  EXPECT_EQ(rig->GetTag(), "Player");
  EXPECT_EQ(rig->GetLayer(), 3);
  // The root has no parent, so its world position equals the local position in the text.
  EXPECT_EQ(rig->GetTransform()->GetPosition(), Vector3(1, 2, 3));
  auto* g = rig->GetComponent<Gadget>();
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->count, 4);
  EXPECT_TRUE(g->on);
  EXPECT_EQ(g->label, "hi");
  EXPECT_EQ(g->offset, Vector3(1, 0, 0));
  // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(g->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(g->steps, (std::vector<int>{3, 1, 2}));
  Transform* arm = rig->GetTransform()->Find("Arm");
  EXPECT_EQ(g->target.Get(), arm->Find("Hand"));
  EXPECT_EQ(g->buddy.Get(), arm->GetGameObject()->GetComponent<Gadget>());
  EXPECT_TRUE(g->awokeWithTarget) << "fields are set before Awake";
  EXPECT_EQ(g->buddy->target.Get(), arm) << "\".\" is the object holding the field";

  // Runs the three wired calls in list order. The first two land on the Arm's Gadget, which is
  // also what buddy points to, and the third switches Hand off.
  g->onFire.Invoke();
  EXPECT_EQ(g->buddy->received, (std::vector<std::string>{"ping", "value 7"}));
  EXPECT_FALSE(arm->Find("Hand")->GetGameObject()->IsActiveSelf());
}

// The "enabled" key is accepted beside the registered fields although the component does not
// register it.
TEST(Content, AComponentCanStartDisabledAndCopiesKeepThat) {
  World world;
  auto prefab = content::ParsePrefab(R"({"name": "Win", "components": [{"type": "Test.Gadget", "enabled": false}]})", "Win.json");
  ASSERT_TRUE(prefab);
  GameObject* o = Instantiate(prefab.get());
  EXPECT_FALSE(o->GetComponent<Gadget>()->IsEnabled());
  EXPECT_FALSE(Instantiate(o)->GetComponent<Gadget>()->IsEnabled());
  // Changing the live object before copying again shows that a copy takes the flag from its source
  // as it is now, not from the prefab text, which still says false.
  o->GetComponent<Gadget>()->SetEnabled(true);
  EXPECT_TRUE(Instantiate(o)->GetComponent<Gadget>()->IsEnabled());
}

TEST(Content, InstantiatingALiveTreeRemapsInnerReferencesAndKeepsOuterOnes) {
  World world;
  auto prefab = content::ParsePrefab(GOOD_PREFAB, "Rig.json");
  GameObject* original = Instantiate(prefab.get());
  GameObject* outsider = GameObject::Create("outsider");
  // Points target out of the tree, while buddy and onFire still point inside it, so one copy
  // exercises both rules.
  original->GetComponent<Gadget>()->target = outsider->GetTransform();
  // 99 differs from the 4 in the prefab text, so finding it in the copy proves that the live
  // object was copied.
  original->GetComponent<Gadget>()->count = 99;

  GameObject* copy = Instantiate(original);
  // Instantiate appends "(Clone)" to the source's current name, and the source was already
  // "Rig(Clone)".
  EXPECT_EQ(copy->GetName(), "Rig(Clone)(Clone)");
  auto* g = copy->GetComponent<Gadget>();
  EXPECT_EQ(g->count, 99);
  EXPECT_EQ(g->target.Get(), outsider->GetTransform()) << "a reference outside the tree stays";
  Transform* copiedArm = copy->GetTransform()->Find("Arm");
  EXPECT_EQ(g->buddy.Get(), copiedArm->GetGameObject()->GetComponent<Gadget>()) << "inner references point at the copies";
  // The targets inside the event must be remapped like plain references. The copied Arm then
  // records two calls, "ping" and "value 7", and the original Arm records none.
  g->onFire.Invoke();
  EXPECT_EQ(copiedArm->GetGameObject()->GetComponent<Gadget>()->received.size(), 2u);
  EXPECT_TRUE(original->GetComponent<Gadget>()->buddy->received.empty());
}

TEST(Content, RejectsMalformedFilesWithOneLineNamingFileObjectAndField) {
  World world;
  struct Case {
    const char* name;
    const char* text;
    const char* expected;  // fragment of the log line
  };
  // Each text has one fault, and the fragment says how the log must locate it. The wrong field
  // type sits on a child, so its fragment begins with the object path "A/B", followed by the
  // component type and the field.
  const Case cases[] = {
      {"not json", "{ \"name\": ", "not valid JSON"},
      {"root not an object", "[1, 2]", "expected an object"},
      {"unknown object key", R"({"name": "A", "colour": 1})", "A: unknown field \"colour\""},
      {"unknown component", R"({"name": "A", "components": [{"type": "Nope"}]})", "unknown component type \"Nope\""},
      {"component without type", R"({"name": "A", "components": [{"speed": 1}]})", "component 0"},
      {"unknown component field", R"({"name": "A", "components": [{"type": "Test.Gadget", "sped": 1}]})",
       "unknown field \"sped\""},
      {"wrong field type", R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Test.Gadget", "speed": "fast"}]}]})",
       "A/B: Test.Gadget.speed: expected a number"},
      {"fraction for a whole number", R"({"name": "A", "components": [{"type": "Test.Gadget", "count": 1.5}]})",
       "Test.Gadget.count: expected a whole number"},
      {"bad colour", R"({"name": "A", "components": [{"type": "Test.Gadget", "tint": "red"}]})", "Test.Gadget.tint"},
      {"bad list item", R"({"name": "A", "components": [{"type": "Test.Gadget", "steps": [1, "x"]}]})", "item 1"},
      {"dangling path", R"({"name": "A", "components": [{"type": "Test.Gadget", "target": "Missing/Part"}]})",
       "no object at path \"Missing/Part\""},
      {"bad vector", R"({"name": "A", "position": [1, 2]})", "field \"position\""},
      {"bad layer", R"({"name": "A", "layer": 40})", "field \"layer\""},
      {"wired method unknown", R"({"name": "A", "components": [{"type": "Test.Gadget", "onFire": [{"target": ".", "component": "Test.Gadget", "method": "OnNothing"}]}]})",
       "has no method \"OnNothing\""},
      {"missing prefab", R"({"name": "A", "children": [{"prefab": "Does/Not/Exist"}]})", "cannot load prefab"},
  };
  // Used by the missing prefab case, which looks a prefab up by name. The test writes no file to
  // the folder, so that lookup has to fail.
  coretest::ContentFolder folder;
  for (const Case& c : cases) {
    // Declared inside the loop and before the parse, so each case reads the lines from its own
    // capture.
    platform::log::Capture capture;
    // The console is quiet just for the parse, whose errors are expected, and is switched on again
    // before the checks report anything.
    platform::log::SetConsoleEnabled(false);
    auto prefab = content::ParsePrefab(c.text, "broken.json");
    platform::log::SetConsoleEnabled(true);
    EXPECT_FALSE(prefab) << c.name;
    auto lines = capture.AtLeast(platform::log::Level::Warning);
    // Stops the test here if nothing was logged, because the message further down reads
    // lines.back(), which needs at least one line.
    ASSERT_FALSE(lines.empty()) << c.name;
    bool named = false;
    // One single line must hold both the file name and the fragment. Two lines with one of them
    // each do not count.
    for (const auto& l : lines) named |= l.find("broken.json") != std::string::npos && l.find(c.expected) != std::string::npos;
    EXPECT_TRUE(named) << c.name << ": got \"" << lines.back() << "\"";
  }
}

TEST(Content, PlacesNestedPrefabsWithOverridesAndTheirOwnPaths) {
  World world;
  coretest::ContentFolder folder;
  // A prefab name is its path under resources without the extension, so this file is placed as
  // "Items/Rig".
  folder.Write("resources/Items/Rig.json", GOOD_PREFAB);
  // Holder names an object inside "Second", which comes later in the list and is inactive. The
  // path can resolve only if references are looked up after the later objects exist, and if
  // inactive objects are searched too.
  folder.Write("scenes/Level_1.json", R"({"objects": [
      {"name": "Holder", "components": [{"type": "Test.Gadget", "target": "Second/Arm/Hand"}]},
      {"prefab": "Items/Rig", "name": "First", "position": [5, 0, 0]},
      {"prefab": "Items/Rig", "name": "Second", "active": false}
  ]})");
  Scene* scene = SceneManager::LoadScene("Level_1", LoadSceneMode::Additive);
  ASSERT_TRUE(scene);
  auto roots = scene->GetRootGameObjects();
  // The roots come back in file order, and the indexes below rely on that: 0 is Holder, 1 is
  // First, 2 is Second.
  ASSERT_EQ(roots.size(), 3u);
  // An object placed by a scene file takes the instance's name as written, without the "(Clone)"
  // that Instantiate adds.
  EXPECT_EQ(roots[1]->GetName(), "First");
  // The instance's position replaces the [1, 2, 3] of the prefab and is not added to it.
  EXPECT_EQ(roots[1]->GetTransform()->GetPosition(), Vector3(5, 0, 0));
  EXPECT_FALSE(roots[2]->IsActiveSelf());
  // Each copy's own paths resolve inside that copy.
  auto* first = roots[1]->GetComponent<Gadget>();
  // Both copies hold an Arm, so the test checks the parent of the Arm that buddy reached: it must
  // be First's root, not Second's.
  EXPECT_EQ(first->buddy->GetGameObject()->GetTransform()->GetParent(), roots[1]->GetTransform());
  EXPECT_EQ(roots[0]->GetComponent<Gadget>()->target.Get(), roots[2]->GetTransform()->Find("Arm/Hand"));
}

// The prefab is placed twice in one scene, once with changes and once plain. Removing Arm/Hand
// forces overrides for the root's target and onFire, which both name it; buddy names Arm, which
// stays, and so needs none. An empty object path means the instance's root. "enabled" is written
// among the component's fields, while "active" and "position" stand on the entry itself.
TEST(Content, InstanceOverridesChangeAddAndRemoveInsideThePrefabOnly) {
  World world;
  coretest::ContentFolder folder;
  folder.Write("resources/Items/Rig.json", GOOD_PREFAB);
  // Field values written in an override resolve their paths in the scene,
  // as the instance's own fields do ("Outside", "Tuned/Arm/Thumb"); what
  // named the removed hand is overridden too, or the file is refused.
  folder.Write("scenes/Tuned_1.json", R"({"objects": [
      {"name": "Outside"},
      {"prefab": "Items/Rig", "name": "Tuned",
       "remove": ["Arm/Hand"],
       "overrides": [
         {"object": "", "component": "Test.Gadget",
          "fields": {"speed": 9, "target": "Outside", "onFire": [], "enabled": false}},
         {"object": "Arm", "position": [0, 4, 0], "active": false,
          "component": "Test.Gadget", "fields": {"target": "Tuned/Arm/Thumb"},
          "children": [{"name": "Thumb", "components": [{"type": "Test.Gadget", "label": "added"}]}]}
       ]},
      {"prefab": "Items/Rig", "name": "Plain"}
  ]})");
  // Opened before the load so that a failed load can print the loader's own messages below.
  platform::log::Capture log;
  Scene* scene = SceneManager::LoadScene("Tuned_1", LoadSceneMode::Additive);
  ASSERT_TRUE(scene) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
  auto roots = scene->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 3u);
  GameObject* tuned = roots[1];
  auto* g = tuned->GetComponent<Gadget>();
  EXPECT_EQ(g->speed, 9);
  EXPECT_EQ(g->count, 4) << "fields not overridden keep the prefab's values";
  EXPECT_FALSE(g->IsEnabled());
  // "Outside" is a root of the scene and not part of the prefab, so this path was resolved from
  // the scene.
  EXPECT_EQ(g->target.Get(), roots[0]->GetTransform());
  Transform* arm = tuned->GetTransform()->Find("Arm");
  ASSERT_TRUE(arm);
  EXPECT_EQ(arm->GetLocalPosition(), Vector3(0, 4, 0));
  EXPECT_FALSE(arm->GetGameObject()->IsActiveSelf());
  // The removed object must be gone by the time the load returns, not at the end of a frame.
  EXPECT_EQ(arm->Find("Hand"), nullptr);
  Transform* thumb = arm->Find("Thumb");
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->GetGameObject()->GetComponent<Gadget>()->label, "added");
  EXPECT_EQ(arm->GetGameObject()->GetComponent<Gadget>()->target.Get(), thumb);
  EXPECT_EQ(g->buddy->GetGameObject(), arm->GetGameObject()) << "the prefab's own paths still resolve in the copy";

  // Plain is placed after Tuned from the same file, so an override that leaked into the shared
  // prefab would show up here.
  GameObject* plain = roots[2];
  EXPECT_EQ(plain->GetComponent<Gadget>()->speed, 2.5f) << "the prefab itself is not changed";
  EXPECT_NE(plain->GetTransform()->Find("Arm/Hand"), nullptr);
  EXPECT_TRUE(plain->GetComponent<Gadget>()->IsEnabled());
}

TEST(Content, APrefabMadeOfAnotherPrefabResolvesItsOwnPathsAndTheInnerOnes) {
  World world;
  coretest::ContentFolder folder;
  folder.Write("resources/Items/Rig.json", GOOD_PREFAB);
  // A "components" entry on an instance adds another Gadget and leaves the prefab's own in place;
  // changing an existing one takes an override. The override on Arm gives buddy the path "Arm",
  // which is counted from the root of this file's prefab: Arm has no child of that name.
  folder.Write("resources/Items/BigRig.json", R"({"prefab": "Items/Rig", "name": "Big Rig",
      "components": [{"type": "Test.Gadget", "target": "Arm/Hand"}],
      "overrides": [{"object": "Arm", "component": "Test.Gadget", "fields": {"buddy": "Arm"}}]})");
  Prefab* prefab = Resources::LoadPrefab("Items/BigRig");
  ASSERT_TRUE(prefab);
  GameObject* rig = Instantiate(prefab);
  Transform* arm = rig->GetTransform()->Find("Arm");
  ASSERT_TRUE(arm);
  auto gadgets = rig->GetComponents<Gadget>();
  // The inner prefab's component comes first and the added one second, which is the order the
  // indexes below depend on.
  ASSERT_EQ(gadgets.size(), 2u);
  EXPECT_EQ(gadgets[0]->buddy->GetGameObject(), arm->GetGameObject()) << "the inner prefab's path";
  EXPECT_EQ(gadgets[1]->target.Get(), arm->Find("Hand")) << "the outer file's own path";
  // Arm's buddy resolves to the Gadget on Arm itself, since the override's path leads back to the
  // object that holds the field.
  EXPECT_EQ(arm->GetGameObject()->GetComponent<Gadget>()->buddy->GetGameObject(), arm->GetGameObject());
}

TEST(Content, RejectsMalformedOverridesNamingFileObjectPathAndField) {
  World world;
  coretest::ContentFolder folder;
  folder.Write("resources/Items/Rig.json", GOOD_PREFAB);
  struct Case {
    const char* name;
    const char* instance;  // keys after "prefab": "Items/Rig", "name": "R"
    const char* expected;  // fragment of the log line
  };
  // The log joins the instance's name and the entry's path, so "Arm/Foot" on instance "R" is
  // reported as "R/Arm/Foot". Removing "Arm" fails because the root's fields still name it. That
  // fragment leaves out the closing quote, so it matches whether the log names "Arm" or "Arm/Hand"
  // first. The last case shows that removals are applied before overrides.
  const Case cases[] = {
      {"overrides not a list", R"("overrides": {"object": "Arm"})", "R: field \"overrides\": expected a list"},
      {"entry without object", R"("overrides": [{"component": "Test.Gadget"}])", "R: override 0: expected {\"object\""},
      {"no such object", R"("overrides": [{"object": "Arm/Foot", "active": false}])",
       "R/Arm/Foot: field \"object\": no such object in prefab \"Items/Rig\""},
      {"component the object lacks", R"("overrides": [{"object": "Arm/Hand", "component": "Test.Gadget", "fields": {}}])",
       "R/Arm/Hand: field \"component\": the object has no Test.Gadget"},
      {"unknown field", R"("overrides": [{"object": "Arm", "component": "Test.Gadget", "fields": {"sped": 1}}])",
       "R/Arm (Test.Gadget): unknown field \"sped\""},
      {"wrong field type", R"("overrides": [{"object": "Arm", "component": "Test.Gadget", "fields": {"speed": "fast"}}])",
       "R/Arm: Test.Gadget.speed: expected a number"},
      {"path that resolves nowhere", R"("overrides": [{"object": "", "component": "Test.Gadget", "fields": {"target": "Nowhere"}}])",
       "R: Test.Gadget.target: no object at path \"Nowhere\""},
      {"fields without component", R"("overrides": [{"object": "Arm", "fields": {"speed": 1}}])",
       "R/Arm: \"component\" and \"fields\" go together"},
      {"unknown object key", R"("overrides": [{"object": "Arm", "colour": 1}])", "R/Arm: unknown field \"colour\""},
      {"a prefab inside an override", R"("overrides": [{"object": "Arm", "prefab": "Items/Rig"}])",
       "R/Arm: field \"prefab\": an override cannot place a prefab"},
      {"remove an unknown object", R"("remove": ["Arm/Foot"])", "R/Arm/Foot: field \"remove\": no such object"},
      {"remove the root", R"("remove": [""])", "R: field \"remove\": the prefab's root cannot be removed"},
      {"remove what a prefab field names", R"("remove": ["Arm"])", "no object at path \"Arm"},
      {"override an object removed first", R"("remove": ["Arm/Hand"], "overrides": [{"object": "Arm/Hand", "active": false}])",
       "R/Arm/Hand: field \"object\": no such object"},
  };
  for (const Case& c : cases) {
    // Splices the case's keys in after the name and overwrites the same file each time. For the
    // root removal the object becomes {"prefab": "Items/Rig", "name": "R", "remove": [""]}.
    folder.Write("scenes/Broken_1.json", std::string(R"({"objects": [{"prefab": "Items/Rig", "name": "R", )") +
                                             c.instance + "}]}");
    platform::log::Capture capture;
    platform::log::SetConsoleEnabled(false);
    auto scene = content::LoadSceneFile(folder.Root() + "/scenes/Broken_1.json");
    platform::log::SetConsoleEnabled(true);
    EXPECT_FALSE(scene) << c.name;
    auto lines = capture.AtLeast(platform::log::Level::Warning);
    // Exactly one line is demanded, so a fault that also set off follow-on messages would fail. It
    // also guards the lines[0] below.
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find("Broken_1.json"), std::string::npos) << c.name << ": got \"" << lines[0] << "\"";
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << c.name << ": got \"" << lines[0] << "\"";
  }
  // Only a prefab instance has overrides.
  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);
  // The list is empty and would change nothing, yet the key alone is enough for the scene to be
  // refused.
  EXPECT_FALSE(content::ParseScene(R"({"objects": [{"name": "A", "overrides": []}]})", "plain.json"));
  platform::log::SetConsoleEnabled(true);
  ASSERT_EQ(capture.AtLeast(platform::log::Level::Warning).size(), 1u);
  EXPECT_NE(capture.AtLeast(platform::log::Level::Warning)[0].find("only a prefab instance has overrides"),
            std::string::npos);
}
