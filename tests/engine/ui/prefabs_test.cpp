// The packaged building blocks under UI/Common work as loaded from content.

#include <cstdlib>

#include "platform/log/log.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

// Points the asset root at the real content for one test and puts the old root back afterwards,
// since the root is shared by the whole process.
class CommonPrefabs : public UiWorld {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("DOODLEWICK_ASSETS");
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so the null canvas
    // is not used.
    ASSERT_NE(assets, nullptr) << "DOODLEWICK_ASSETS is not set";
    previous_ = AssetDatabase::Root();
    AssetDatabase::SetRoot(assets);
    canvas = MakeCanvas("Canvas");
  }
  void TearDown() override { AssetDatabase::SetRoot(previous_); }

  // A copy of the prefab at `position` units from the canvas centre.
  GameObject* Place(const std::string& path, Vector2 position) {
    GameObject* o = Instantiate(Resources::LoadPrefab(path), canvas->GetTransform());
    if (o) o->GetComponent<RectTransform>()->SetAnchoredPosition(position);
    return o;
  }

  Canvas* canvas = nullptr;
  // Built with the fixture, before SetUp runs, so it is already capturing when the prefabs load.
  platform::log::Capture log;

 private:
  std::string previous_;
};

TEST_F(CommonPrefabs, EachWidgetWorksStraightFromItsFile) {
  GameObject* button = Place("UI/Common/Button", {0, 700});
  GameObject* toggle = Place("UI/Common/Toggle", {0, 450});
  GameObject* field = Place("UI/Common/InputField", {0, 250});
  GameObject* scroll = Place("UI/Common/ScrollView", {0, -400});
  ASSERT_TRUE(button && toggle && field && scroll);
  scroll->GetComponent<RectTransform>()->sizeDelta = {900, 1000};
  RectTransform* content = scroll->GetComponent<ScrollRect>()->content.Get();
  ASSERT_NE(content, nullptr);
  content->sizeDelta = {0, 3000};
  int clicks = 0;
  button->GetComponent<Button>()->onClick.AddListener([&](const Value&) { ++clicks; });
  Frame();

  // Places are canvas units from the centre, taps are view pixels: 700 units up is (960 + 700) / 2
  // = 830 px.
  Tap({270, 830});
  EXPECT_EQ(clicks, 1);

  Tap({270, 705});
  EXPECT_FALSE(toggle->GetComponent<Toggle>()->isOn);
  Frame(6);
  EXPECT_EQ(toggle->GetComponent<Toggle>()->graphic->GetTint().a, 0.0f);

  Tap({270, 605});
  Type("ok");
  auto* input = field->GetComponent<InputField>();
  EXPECT_EQ(input->text, "ok");
  EXPECT_EQ(input->textComponent->text, "ok");
  EXPECT_FALSE(input->placeholder->IsEnabled());

  scroll->GetComponent<ScrollRect>()->inertia = false;
  // The first move only passes the drag threshold; the content follows from 220 to 320, and 100 px
  // is 200 units.
  Down({270, 200});
  Move({270, 220});
  Move({270, 320});
  Up({270, 320});
  EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3);

  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << log.AtLeast(platform::log::Level::Warning).front();
}

}  // namespace
}  // namespace uitest
