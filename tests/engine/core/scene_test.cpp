/*
 * Loads, activates and unloads scenes through SceneManager, using small JSON files that the
 * fixture writes to a temporary folder. The Marker component in those files logs its label with
 * each lifecycle call, which shows whose objects came to life or were destroyed, and when. That
 * log is shared by all tests, so it is cleared in SetUp and again just before the action under
 * test. The later tests rewrite files between loads: the label that comes back tells whether a
 * scene was read from disk or taken from memory.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;
using coretest::Calls;

namespace {

class Marker : public Component {
 public:
  std::string label;
  // The label is already filled in from the scene file when Awake runs; otherwise the expected
  // "l2:Awake" would have no prefix.
  void Awake() override { Calls().push_back(label + ":Awake"); }
  void OnEnable() override { Calls().push_back(label + ":OnEnable"); }
  void OnDestroy() override { Calls().push_back(label + ":OnDestroy"); }
};
// Both strings must match the JSON below: the type name selects this class and "label" is the key
// of its field.
DW_REGISTER_COMPONENT(Marker, "Test.Marker") { t.Field("label", &Marker::label); }

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    // Only Boot is listed; the other scenes get into the build list by being found in the folder.
    folder.Write("scenes/build.json", R"({"scenes": ["Boot"]})");
    folder.Write("scenes/Boot.json", R"({"objects": [{"name": "Managers", "components": [{"type": "Test.Marker", "label": "boot"}]}]})");
    folder.Write("scenes/Level_2.json", R"({"objects": [{"name": "L2", "components": [{"type": "Test.Marker", "label": "l2"}]}]})");
    folder.Write("scenes/Level_10.json", R"({"objects": [{"name": "L10"}]})");
  }
  // Declared before the world, so the folder is still there when the world is destroyed.
  coretest::ContentFolder folder;
  World world;
};

}  // namespace

TEST_F(Scenes, BuildListStartsWithTheStartUpSceneThenNaturalOrder) {
  ASSERT_EQ(SceneManager::SceneCountInBuildSettings(), 3);
  EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(0), "scenes/Boot.json");
  // Natural order compares the numbers, 2 before 10; plain text order would put Level_10 first.
  EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(1), "scenes/Level_2.json");
  EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(2), "scenes/Level_10.json");
  EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(3), "");
}

TEST_F(Scenes, HeldBackLoadStopsAtNinetyPercentUntilAllowed) {
  ASSERT_TRUE(SceneManager::LoadScene(0));
  Calls().clear();
  auto op = SceneManager::LoadSceneAsync("Level_2", LoadSceneMode::Additive);
  // Must come before the first step, since one step is enough to finish a load that is not held
  // back.
  op->SetAllowSceneActivation(false);
  for (int i = 0; i < 5; ++i) world.Step(0.02);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_TRUE(Calls().empty()) << "no object exists before activation";

  // Permission alone does not finish the load; the objects are created in the next step.
  op->SetAllowSceneActivation(true);
  EXPECT_FALSE(op->IsDone());
  world.Step(0.02);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  EXPECT_EQ(SceneManager::GetSceneAt(1)->GetName(), "Level_2");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"l2:Awake", "l2:OnEnable"}));
}

TEST_F(Scenes, UnloadDestroysTheScenesObjectsButNotSurvivors) {
  SceneManager::LoadScene(0);
  auto op = SceneManager::LoadSceneAsync("Level_2");
  world.Step(0.02);
  ASSERT_TRUE(op->IsDone());
  Scene* level = SceneManager::GetSceneAt(1);
  GameObject* keeper = GameObject::Create("keeper");
  // The keeper first belongs to the level, so its survival is due to DontDestroyOnLoad and not to
  // having lived in another scene.
  SceneManager::MoveGameObjectToScene(keeper, level);
  DontDestroyOnLoad(keeper);
  // A Ref tests false once its object is destroyed, which a raw pointer could not show.
  Ref<GameObject> l2 = level->GetRootGameObjects()[0];
  Calls().clear();
  auto unload = SceneManager::UnloadSceneAsync(level);
  world.Step(0.02);
  EXPECT_TRUE(unload->IsDone());
  EXPECT_FALSE(l2);
  EXPECT_EQ(Calls(), std::vector<std::string>{"l2:OnDestroy"});
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_EQ(FindGameObject("keeper"), keeper);
}

TEST_F(Scenes, ALoadOfAMissingSceneFailsWithoutCrashing) {
  platform::log::Capture capture;
  // Keeps the expected error off the console; the capture still receives it.
  platform::log::SetConsoleEnabled(false);
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  world.Step(0.02);
  platform::log::SetConsoleEnabled(true);
  // A failed load also counts as done, so IsDone alone does not mean that the scene exists.
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  EXPECT_TRUE(capture.Contains("Nowhere"));
}

namespace {

// The label of the first Marker of the scene loaded as name.
std::string LoadedLabel(const std::string& name) {
  // Additive loading leaves earlier scenes in place, so the marker is looked up in the returned
  // scene and not in the whole world.
  Scene* scene = SceneManager::LoadScene(name, LoadSceneMode::Additive);
  if (scene == nullptr) return "<not loaded>";
  for (GameObject* root : scene->GetRootGameObjects())
    if (auto* marker = root->GetComponent<Marker>()) return marker->label;
  return "<no marker>";
}

// The label goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string MarkerScene(const std::string& label) {
  return R"({"objects": [{"name": "M", "components": [{"type": "Test.Marker", "label": ")" + label + R"("}]}]})";
}

}  // namespace

TEST_F(Scenes, ANewWorldSeesScenesAddedOrRewrittenOnDisk) {
  EXPECT_EQ(LoadedLabel("Level_2"), "l2");
  // Makes this world read its build list before Level_3 is written, so that the later count of 3
  // shows the list was kept.
  ASSERT_EQ(SceneManager::SceneCountInBuildSettings(), 3);
  folder.Write("scenes/Level_2.json", MarkerScene("rewritten"));
  folder.Write("scenes/Level_3.json", MarkerScene("l3"));

  // This world keeps what it read: a reload after a loss reads nothing again.
  EXPECT_EQ(LoadedLabel("Level_2"), "l2");
  EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 3);
  {
    // While it lives, the static SceneManager calls go to this world; when the block ends they
    // reach the fixture's world again, with what that one had read.
    World fresh;
    EXPECT_EQ(LoadedLabel("Level_2"), "rewritten");
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 4);
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(2), "scenes/Level_3.json");
  }
  EXPECT_EQ(LoadedLabel("Level_2"), "l2");
}

TEST_F(Scenes, KeepsOnlyTheMostRecentlyUsedParsedScenes) {
  // One scene more than the cache holds, so that exactly one has to be dropped.
  const int count = static_cast<int>(SceneCatalog::PARSED_SCENE_CAP) + 1;
  for (int i = 0; i < count; ++i) folder.Write("scenes/Many_" + std::to_string(i) + ".json", MarkerScene("v1"));
  for (int i = 0; i < count - 1; ++i) LoadedLabel("Many_" + std::to_string(i));
  LoadedLabel("Many_0");  // used again: now the most recent
  // This load goes over the cap. Many_0 was just used again, so Many_1 is now the oldest and is
  // dropped.
  LoadedLabel("Many_" + std::to_string(count - 1));
  EXPECT_EQ(world.Catalog().ParsedCount(), SceneCatalog::PARSED_SCENE_CAP);

  // With new text on disk, "v1" can only come from the kept copy and "v2" only from a fresh read.
  folder.Write("scenes/Many_0.json", MarkerScene("v2"));
  folder.Write("scenes/Many_1.json", MarkerScene("v2"));
  EXPECT_EQ(LoadedLabel("Many_0"), "v1") << "recently used: still kept";
  EXPECT_EQ(LoadedLabel("Many_1"), "v2") << "least recently used: dropped and read anew";
}
