// The engine's Showcase scene, loaded from the packaged assets.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/fs/fs.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/render/showcase_probe.h"

namespace rendertest {
namespace {

// Points the asset root at the packaged assets of this build for one test.
class PackagedAssets {
 public:
  // The old root is saved by the member initialiser, which runs before the body replaces it;
  // swapping the two steps would save the new root.
  PackagedAssets() : previous_(AssetDatabase::Root()) { AssetDatabase::SetRoot(platform::fs::AssetsPath()); }
  ~PackagedAssets() { AssetDatabase::SetRoot(previous_); }

 private:
  std::string previous_;
};

TEST(ShowcaseScene, LoadsCleanlyWithEveryKindOfRenderedThing) {
  // Declared before the world, so destroyed after it: the packaged root stays set until the world
  // is gone.
  PackagedAssets assets;
  platform::log::Capture log;
  World world(WorldOptions{true, 1});
  ASSERT_NE(SceneManager::LoadScene("Showcase"), nullptr);
  world.Run(10, 0.02);
  // A set folds repeats, so the count below is of distinct mesh kinds, however many shapes share
  // one.
  std::set<PrimitiveType> kinds;
  for (MeshFilter* f : FindObjectsOfType<MeshFilter>()) kinds.insert(f->mesh);
  EXPECT_EQ(kinds.size(), 8u) << "a primitive of every mesh kind";
  EXPECT_NE(Camera::Main(), nullptr);
  EXPECT_NE(RenderSystem::Current().MainLight(), nullptr);
  EXPECT_FALSE(FindObjectsOfType<TextMesh>().empty());
  // Fatal, because the next line takes front() of this list, which is undefined when it is empty.
  ASSERT_FALSE(FindObjectsOfType<ParticleBurst>().empty());
  EXPECT_TRUE(FindObjectsOfType<ParticleBurst>().front()->IsAlive());
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

class ShowcaseFrame : public DeviceTest {};

TEST_F(ShowcaseFrame, ShowsThePrimitivesInTheirColoursAndTheTitle) {
  PackagedAssets assets;
  platform::log::Capture log;
  ASSERT_NE(SceneManager::LoadScene("Showcase"), nullptr);
  // Fifty steps of 20 ms play one second of the scene, and only the last frame is read back.
  const gfx::Image frame = Frames(50);
  // CheckFrame uses screen points directly as pixel positions, so a frame of another size would
  // make its faults meaningless.
  ASSERT_EQ(frame.width, 540);
  ASSERT_EQ(frame.height, 960);
  for (const std::string& fault : showcase::CheckFrame(frame)) ADD_FAILURE() << fault;
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(ShowcaseFrame, TheCheckRejectsAFrameWithoutTheScene) {
  PackagedAssets assets;
  ASSERT_NE(SceneManager::LoadScene("Showcase"), nullptr);
  // The picture is dropped; CheckFrame takes the camera, shapes and title from the world and only
  // the pixels from its argument.
  Frames();
  // Only the background: every rule must complain.
  gfx::Image blank = TwoColourPicture(540, 960, {252, 235, 210, 255}, {252, 235, 210, 255});
  // Ten faults: two for blankness (a single colour bin, covering the whole frame), one for each of
  // the seven spots, and one for the missing glyph pixels.
  const std::vector<std::string> faults = showcase::CheckFrame(blank);
  EXPECT_EQ(faults.size(), 2 + showcase::Spots().size() + 1) << ::testing::PrintToString(faults);
  // The real scene with its shapes hidden: each missing primitive is named, the title is not.
  for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) r->SetEnabled(false);
  const std::vector<std::string> partial = showcase::CheckFrame(Frames());
  for (const showcase::Spot& spot : showcase::Spots()) {
    // rfind from position 0 can only match at the start, so this tests for a fault that begins
    // with the object's name.
    const auto names = [&](const std::string& f) { return f.rfind(spot.object, 0) == 0; };
    EXPECT_EQ(std::count_if(partial.begin(), partial.end(), names), 1) << spot.object;
  }
  for (const std::string& fault : partial) EXPECT_EQ(fault.find("title"), std::string::npos) << fault;
}

}  // namespace
}  // namespace rendertest
