// Dropping a changed file from the world's caches: the parsed scene and the
// loaded asset are read again from disk, while what holds the old asset keeps it.

#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;

namespace {

class Named : public Component {
 public:
  std::string label;
};
DW_REGISTER_COMPONENT(Named, "Test.ForgetNamed") { t.Field("label", &Named::label); }

class Note : public Asset {
 public:
  std::string text;
};
DW_REGISTER_ASSET(Note, "Test.ForgetNote") { t.Field("text", &Note::text); }

// Builds the text of a scene with one object carrying the label. Inside this namespace the name
// hides the engine's Scene type, so code below has to write engine::Scene.
std::string Scene(const std::string& label) {
  return R"({"objects": [{"name": "M", "components": [{"type": "Test.ForgetNamed", "label": ")" + label + R"("}]}]})";
}

// Loads the scene and returns the label of the first root with a Named. The two bracketed results
// match no label used here, so a failed load and a missing component stay distinguishable.
std::string Label(const std::string& name) {
  engine::Scene* scene = SceneManager::LoadScene(name, LoadSceneMode::Additive);
  if (!scene) return "<not loaded>";
  for (GameObject* root : scene->GetRootGameObjects())
    if (auto* named = root->GetComponent<Named>()) return named->label;
  return "<none>";
}

TEST(Forget, AForgottenSceneIsReadAgainAndOthersStayCached) {
  coretest::ContentFolder folder;
  folder.Write("scenes/build.json", R"({"scenes": ["A", "B"]})");
  folder.Write("scenes/A.json", Scene("a1"));
  folder.Write("scenes/B.json", Scene("b1"));
  World world;
  ASSERT_EQ(Label("A"), "a1");
  ASSERT_EQ(Label("B"), "b1");
  // Both files change on disk but only A is forgotten, so B must still give "b1".
  folder.Write("scenes/A.json", Scene("a2"));
  folder.Write("scenes/B.json", Scene("b2"));
  world.Catalog().Forget("A");
  // Forgetting a name that was not loaded must do no harm to the other entries.
  world.Catalog().Forget("NeverLoaded");
  EXPECT_EQ(Label("A"), "a2");
  EXPECT_EQ(Label("B"), "b1") << "only the forgotten scene is read again";
}

TEST(Forget, AForgottenAssetLoadsAnewWhileItsHoldersKeepTheOld) {
  coretest::ContentFolder folder;
  folder.Resource("Notes/Hello", R"({"type": "Test.ForgetNote", "text": "one"})");
  World world;
  Note* first = world.Assets().Load<Note>("Notes/Hello");
  ASSERT_NE(first, nullptr);
  // A Ref reads null once its target is destroyed, so this one also shows whether Forget destroyed
  // the old asset.
  Ref<Note> held = first;
  folder.Resource("Notes/Hello", R"({"type": "Test.ForgetNote", "text": "two"})");
  EXPECT_EQ(world.Assets().Load<Note>("Notes/Hello"), first) << "cached until forgotten";
  world.Assets().Forget("Notes/Hello");
  Note* second = world.Assets().Load<Note>("Notes/Hello");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text, "two");
  ASSERT_NE(held.Get(), nullptr);
  EXPECT_EQ(held->text, "one");

  // A file that failed is tried again once forgotten, too.
  folder.Resource("Notes/Broken", "{ not json");
  EXPECT_EQ(world.Assets().Load<Note>("Notes/Broken"), nullptr);
  folder.Resource("Notes/Broken", R"({"type": "Test.ForgetNote", "text": "mended"})");
  // The failure is remembered like a success, so the mended file is read only after this call.
  world.Assets().Forget("Notes/Broken");
  Note* mended = world.Assets().Load<Note>("Notes/Broken");
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->text, "mended");
}

}  // namespace
