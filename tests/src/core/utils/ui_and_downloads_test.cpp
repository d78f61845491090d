/*
 * Checks the parts of the utilities that touch the screen, the network and packaged files:
 * rectangle arithmetic, the currency label, picture downloads and asset bundles. Downloads and
 * bundles are routines driven by frames: a test starts one, steps the world until it ends, then
 * looks at the callback and the log. Pictures come from a local test server and bundles from a
 * temporary folder. Screen settings and the assets path outlive a single test, so the fixtures put
 * them back in their destructors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <filesystem>

#include "engine/ui/ui.h"
#include "platform/http/http.h"
#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using engine::Rect;
using engine::Vector2;
using platform::log::Level;

// ---- Screen rectangles -----------------------------------------------------------------

TEST(UIRectExtension, AnchorsASquareAtNinePositions) {
  // `position` runs from 0 to 8, row by row from the top left, with y growing upwards.
  struct Case {
    Rect rect;
    int position;
    Vector2 expected;
  };
  const Rect wide{0, 0, 100, 50};
  const Rect moved{10, 20, 100, 50};
  // The square is 10 wide. In the middle of `wide` it starts at (100 - 10) / 2 = 45 and (50 - 10)
  // / 2 = 20. At the top left of `moved` its y is 20 + 50 - 10 = 60. Positions outside 0 to 8 give
  // the zero vector.
  const Case cases[] = {
      {wide, 4, {45, 20}},   {moved, 0, {10, 60}},  {moved, 1, {55, 60}}, {moved, 2, {100, 60}},
      {moved, 3, {10, 40}},  {moved, 4, {55, 40}},  {moved, 5, {100, 40}}, {moved, 6, {10, 20}},
      {moved, 7, {55, 20}},  {moved, 8, {100, 20}}, {moved, -1, {0, 0}},  {moved, 9, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Vector2 got = UIRectExtension::ConvertRectToPosition(c.rect, c.position, 10);
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
  }
}

TEST(UIRectExtension, ContainsARectWithinATenthOfAPixel) {
  struct Case {
    const char* what;
    Rect ad;
    bool inside;
  };
  const Rect parent{0, 0, 100, 50};
  // An overhang of 0.05 is forgiven and one of 0.2 is not. The top edge case reaches 40 + 20 = 60
  // against a height of 50.
  const Case cases[] = {
      {"the same rectangle", {0, 0, 100, 50}, true},
      {"well inside", {10, 10, 20, 20}, true},
      {"over the left edge by less than the inset", {-0.05f, 10, 20, 20}, true},
      {"over the left edge by more", {-0.2f, 10, 20, 20}, false},
      {"over the top edge", {10, 40, 20, 20}, false},
      {"over the right edge", {90, 10, 20, 20}, false},
      {"below the bottom", {10, -5, 20, 20}, false},
      {"around the parent", {-10, -10, 120, 70}, false},
      {"elsewhere", {200, 200, 10, 10}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(UIRectExtension::IsRectContainsRect(c.ad, parent), c.inside) << c.what;
}

class ScreenRectTest : public CoreTest {
 protected:
  // Later tests would otherwise measure against this test's safe area and scale.
  ~ScreenRectTest() override {
    engine::Screen::ClearSafeArea();
    UIRectExtension::SetDeviceScale(1.0f);
  }
};

TEST_F(ScreenRectTest, MeasuresAnElementFromTheBottomOfTheSafeArea) {
  engine::GameObject* root = engine::GameObject::Create("Canvas");
  root->AddComponent<engine::Canvas>();
  engine::GameObject* badge = engine::GameObject::Create("Badge", root->GetTransform());
  auto* rect = badge->AddComponent<engine::RectTransform>();
  // With anchors and pivot at zero, `anchoredPosition` is the bottom left corner itself, so the
  // expected rectangle can be read off the numbers below.
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0, 0};
  rect->anchoredPosition = {40, 100};
  rect->sizeDelta = {120, 60};
  world.Step(0.02);

  EXPECT_EQ(UIRectExtension::GetScreenRect(*rect), (Rect{40, 100, 120, 60}));
  engine::Screen::SetSafeArea({0, 30, 540, 900});
  // The safe area begins at y 30, so 100 becomes 70; x stays, as the area begins at x 0.
  EXPECT_EQ(UIRectExtension::GetScreenRect(*rect), (Rect{40, 70, 120, 60}));
}

TEST_F(ScreenRectTest, DividesPixelsByTheDeviceScaleAndRefusesANonsenseScale) {
  UIRectExtension::SetDeviceScale(2.5f);
  Vector2 dp = UIRectExtension::PixelPositionToDP({100, 50});
  EXPECT_FLOAT_EQ(dp.x, 40);
  EXPECT_FLOAT_EQ(dp.y, 20);
  // Each bad scale is refused with one error line and the 2.5 set before stays in force.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    UIRectExtension::SetDeviceScale(bad);
  EXPECT_FLOAT_EQ(UIRectExtension::DeviceScale(), 2.5f);
  EXPECT_EQ(log.AtLeast(Level::Error).size(), 4u);
}

// ---- Currency display ------------------------------------------------------------------

class DataUpdaterTest : public CoreTest {};

TEST_F(DataUpdaterTest, ShowsTheCurrentCurrencyEveryFrame) {
  SaveGameData data;
  data.AddCurrency(120);
  engine::GameObject* label = engine::GameObject::Create("CurrencyText");
  auto* text = label->AddComponent<engine::Text>();
  auto* updater = engine::GameObject::Create("Header")->AddComponent<DataUpdater>();
  // The component holds a plain pointer, so `data` has to live as long as frames are run.
  updater->data = &data;
  updater->Currency = text;

  world.Step(0.02);
  EXPECT_EQ(text->text, "120");
  // The record changes at once, but the label follows on the next frame: 120 - 125 = -5.
  updater->AddCurrency(-125);
  EXPECT_EQ(data.Currency(), -5);
  world.Step(0.02);
  EXPECT_EQ(text->text, "-5");
  // A change made elsewhere shows too.
  data.AddCurrency(1005);
  world.Step(0.02);
  // Shown as bare digits, without a thousands separator.
  EXPECT_EQ(text->text, "1000");
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(DataUpdaterTest, WithoutItsRecordLogsOnceAndShowsNothing) {
  auto* text = engine::GameObject::Create("CurrencyText")->AddComponent<engine::Text>();
  text->text = "kept";
  auto* updater = engine::GameObject::Create("Header")->AddComponent<DataUpdater>();
  updater->Currency = text;
  // Three frames and one call would give four error lines if each were reported; just one is
  // allowed.
  world.Run(3, 0.02);
  updater->AddCurrency(5);
  EXPECT_EQ(text->text, "kept");
  std::vector<std::string> errors = log.AtLeast(Level::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("DataUpdater: Header has no SaveGameData"), std::string::npos) << errors[0];
}

// ---- Downloads and bundles ----------------------------------------------------------------

namespace {

// Binary mode and the raw buffer iterator keep each byte, line ends and blanks included. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs frames until the routine has finished, letting the server thread
// answer between frames. The bound only stops a broken routine from hanging
// the test; a healthy exchange on the loopback ends within a few frames.
void RunToEnd(engine::World& world, engine::RoutineHandle handle) {
  for (int i = 0; i < 5000 && handle.IsRunning(); ++i) {
    world.Step(0.02);
    if (handle.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Leaves this helper only; the calling test goes on to its own checks after a failure.
  ASSERT_FALSE(handle.IsRunning()) << "the routine never finished";
}

}  // namespace

class TextureDownloadTest : public CoreTest {
 protected:
  // Writes a real PNG and serves its bytes, so the test covers decoding as well as transfer. A
  // constructor cannot use the ASSERT macros, hence EXPECT.
  TextureDownloadTest() {
    engine::gfx::Image image;
    image.width = 2;
    image.height = 2;
    // RGBA, row by row: red and green, then blue and half-transparent white. So At(1, 0) is green
    // and At(1, 1) is the white one.
    image.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    EXPECT_TRUE(engine::gfx::WritePng(image, folder.Path("pic.png")));
    png = ReadBytes(folder.Path("pic.png"));

    server.Serve("/pic.png", png, "image/png");
    server.Serve("/text", "not a picture", "text/plain");
  }

  std::string Url(const std::string& path) const { return server.Url(path); }

  TempFolder folder;
  std::string png;
  // Declared last and therefore destroyed first, while the bytes and the folder still exist.
  testsupport::TestServer server;
};

TEST_F(TextureDownloadTest, CallsBackWithTheDecodedPicture) {
  Utils::Picture got;
  int calls = 0;
  // The callback writes to locals of this test, so the routine has to finish before the test
  // returns.
  RunToEnd(world, engine::StartGlobalRoutine(Utils::GetTextureFromURL(Url("/pic.png"), [&](Utils::Picture p) {
             got = std::move(p);
             ++calls;
           })));
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 2);
  EXPECT_EQ(got->height, 2);
  EXPECT_EQ(got->At(1, 1), glm::u8vec4(255, 255, 255, 128));
  EXPECT_EQ(got->At(1, 0), glm::u8vec4(0, 255, 0, 255));
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
  // The finished request must not stay behind in the shared client.
  EXPECT_EQ(platform::http::Client::Default().PendingCount(), 0);
}

TEST_F(TextureDownloadTest, LogsAFailureAndSkipsTheCallback) {
  struct Case {
    std::string path;
    std::string reason;
  };
  // The second answer arrives successfully but cannot be decoded, which must end in the same way
  // as a failed request.
  const Case cases[] = {
      {"/missing.png", "[Plimsa][Load Texture Error]HTTP/1.1 404 Not Found ("},
      {"/text", "[Plimsa][Load Texture Error]the answer is not a PNG or JPEG picture ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    bool called = false;
    RunToEnd(world, engine::StartGlobalRoutine(
                        Utils::GetTextureFromURL(Url(c.path), [&](Utils::Picture) { called = true; })));
    EXPECT_FALSE(called);
    std::vector<std::string> errors = log.AtLeast(Level::Error);
    ASSERT_FALSE(errors.empty());
    // Searching at position 0 only makes this a test of the beginning; the text after the bracket
    // is left open.
    EXPECT_EQ(errors.back().rfind(c.reason, 0), 0u) << errors.back();
    EXPECT_EQ(platform::http::Client::Default().PendingCount(), 0);
  }
}

class AssetBundleTest : public CoreTest {
 protected:
  // The bundle name is looked up below the streaming folder, so the folder has to exist before a
  // test writes into it.
  AssetBundleTest() {
    std::filesystem::create_directories(assets.Path("streaming/Bundles"));
    platform::fs::SetAssetsPath(assets.Path());
  }
  // Keeps later tests from looking in a temporary folder that is gone.
  ~AssetBundleTest() override { platform::fs::SetAssetsPath(""); }

  TempFolder assets;
};

TEST_F(AssetBundleTest, HandsOverThePackagedBytesThenWaitsAFrame) {
  // The explicit length of 4 keeps the zero byte, where a plain literal would end. The temporary
  // stream closes at the end of the statement, so the file is complete before the routine starts.
  std::ofstream(assets.Path("streaming/Bundles/levels.pack"), std::ios::binary) << std::string("pk\0\x01", 4);
  std::vector<std::string> got;
  engine::RoutineHandle handle = engine::StartGlobalRoutine(
      Utils::GetStreamingAssetBundle("Bundles/levels.pack", [&](const std::string& bytes) { got.push_back(bytes); }));
  // No frame has run yet: starting the routine already carries it through the callback up to its
  // first wait.
  EXPECT_EQ(got, std::vector<std::string>{std::string("pk\0\x01", 4)});
  EXPECT_TRUE(handle.IsRunning());
  world.Step(0.02);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(AssetBundleTest, LogsAMissingOrOutsideBundleAndSkipsTheCallback) {
  std::ofstream(assets.Path("outside.pack")) << "x";
  // outside.pack does exist, reached once by climbing out of the streaming folder and once by its
  // full path, so those two are refused for where they lie and not for being missing.
  for (const std::string& name : {std::string("Bundles/none.pack"), std::string("../outside.pack"),
                                  assets.Path("outside.pack"), std::string()}) {
    SCOPED_TRACE(name);
    log.Clear();
    bool called = false;
    RunToEnd(world, engine::StartGlobalRoutine(
                        Utils::GetStreamingAssetBundle(name, [&](const std::string&) { called = true; })));
    EXPECT_FALSE(called);
    std::vector<std::string> errors = log.AtLeast(Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[AssetBundle]", 0), 0u) << errors[0];
  }
}
