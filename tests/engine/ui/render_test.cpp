// Canvases drawn on a real offscreen device over a 3D camera: checked by
// the colours of a few pixels, not exact images.

#include <cstdlib>

#include "platform/log/log.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

// One hidden 540 x 960 window for the suite: the view is the whole window.
class UiOnDevice : public UiWorld {
 protected:
  static void SetUpTestSuite() {
    gfx::DeviceSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    device_ = gfx::Device::Create(settings).release();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device_, nullptr) << "no offscreen GL context";
    RenderSystem::Current().SetDevice(device_);
    GameObject* camera = GameObject::Create("Camera");
    camera->GetTransform()->SetPosition({0, 0, -10});
    camera->AddComponent<Camera>()->backgroundColor = BACKGROUND;
  }
  void TearDown() override { RenderSystem::Current().SetDevice(nullptr); }

  gfx::Image Draw() {
    Frame(2);
    return device_->ReadPixels();
  }
  // A pixel with the view's origin at the bottom left, in view pixels.
  static glm::ivec3 At(const gfx::Image& frame, int x, int y) { return glm::ivec3(frame.At(x, frame.height - 1 - y)); }
  static bool Near(glm::ivec3 p, Color c, int tolerance = 8) {
    const glm::ivec3 want(glm::round(Vector3(c.r, c.g, c.b) * 255.0f));
    return glm::all(glm::lessThanEqual(glm::abs(p - want), glm::ivec3(tolerance)));
  }
  static std::string Show(glm::ivec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
  }

  static constexpr Color BACKGROUND{0.1f, 0.1f, 0.1f, 1.0f};
  static inline gfx::Device* device_ = nullptr;
};

TEST_F(UiOnDevice, PanelWithTextShowsTextColouredPixelsWhereTheTextIs) {
  const Color panelColor{0.95f, 0.85f, 0.3f, 1};
  const Color ink{0.1f, 0.2f, 0.8f, 1};
  Canvas* canvas = MakeCanvas("Canvas");
  Image* panel = MakeImage("Panel", canvas, {140, 760, 800, 400}, panelColor);  // px 70..470 x 380..580
  panel->type = ImageType::Sliced;
  panel->cornerRadius = 60;
  RectTransform* label = MakeRect("Label", panel, {0, 0}, {1, 1}, {0, 0}, {-80, -80});
  auto* text = label->GetGameObject()->AddComponent<Text>();
  text->text = "HELLO";
  text->font = "DejaVuSans-Bold";
  text->fontSize = 120;
  text->color = ink;
  text->alignment = TextAnchor::MiddleCenter;
  ASSERT_FALSE(text->GetFace().path.empty()) << "DejaVu Sans Bold is not installed";

  const gfx::Image frame = Draw();
  const Rect textBox{270 - 150, 480 - 40, 300, 80};  // generous box round the centred word
  int inkInside = 0, inkOutside = 0;
  for (int y = 380; y < 580; y += 2)
    for (int x = 70; x < 470; x += 2) {
      if (!Near(At(frame, x, y), ink, 30)) continue;
      (textBox.Contains({float(x), float(y)}) ? inkInside : inkOutside)++;
    }
  EXPECT_GT(inkInside, 100);
  EXPECT_EQ(inkOutside, 0);
  EXPECT_TRUE(Near(At(frame, 90, 480), panelColor)) << Show(At(frame, 90, 480));  // panel, left of the text
  EXPECT_TRUE(Near(At(frame, 72, 382), BACKGROUND)) << "rounded corner: " << Show(At(frame, 72, 382));
  EXPECT_TRUE(Near(At(frame, 30, 30), BACKGROUND)) << "the 3D view shows around the UI";
}

TEST_F(UiOnDevice, FillAmountGroupAlphaAndClippingShowInPixels) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* bar = MakeImage("Bar", canvas, {0, 1600, 1080, 100}, Color(1, 0, 0, 1));  // px y 800..850
  bar->type = ImageType::Filled;
  bar->fillMethod = ImageFillMethod::Horizontal;
  bar->fillAmount = 0.25f;

  Image* faded = MakeImage("Faded", canvas, {0, 1000, 1080, 100}, Color::White());  // px y 500..550
  faded->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;

  Image* window = MakeImage("Window", canvas, {0, 200, 400, 400}, Color(0, 0, 0, 0));  // px 0..200 x 100..300
  window->GetGameObject()->AddComponent<RectMask>();
  MakeImage("Row", window, {0, 100, 1000, 100}, Color(0, 1, 0, 1));  // px y 150..200, cut at x 200

  const gfx::Image frame = Draw();
  EXPECT_TRUE(Near(At(frame, 60, 825), Color(1, 0, 0))) << Show(At(frame, 60, 825));
  EXPECT_TRUE(Near(At(frame, 300, 825), BACKGROUND)) << "past the fill: " << Show(At(frame, 300, 825));
  const float grey = 0.5f + 0.5f * BACKGROUND.r;
  EXPECT_TRUE(Near(At(frame, 270, 525), Color(grey, grey, grey))) << Show(At(frame, 270, 525));
  EXPECT_TRUE(Near(At(frame, 100, 175), Color(0, 1, 0))) << Show(At(frame, 100, 175));
  EXPECT_TRUE(Near(At(frame, 300, 175), BACKGROUND)) << "clipped: " << Show(At(frame, 300, 175));
}

TEST_F(UiOnDevice, HigherCanvasDrawsOverLowerAndAPressTintsTheButton) {
  Canvas* low = MakeCanvas("Low", 0);
  Canvas* high = MakeCanvas("High", 1);
  MakeImage("Under", low, {0, 0, 1080, 1920}, Color(0, 0, 1, 1));
  Image* image = MakeImage("Button", high, {340, 860, 400, 200}, Color::White());  // px 170..370 x 430..530
  image->GetGameObject()->AddComponent<Button>()->colors.fadeDuration = 0;
  EXPECT_TRUE(Near(At(Draw(), 270, 480), Color(1, 1, 1)));
  EXPECT_TRUE(Near(At(Draw(), 30, 30), Color(0, 0, 1)));

  input.InjectPointerDown(0, {270, 480});
  const glm::ivec3 pressed = At(Draw(), 270, 480);
  EXPECT_TRUE(Near(pressed, Color(0.784f, 0.784f, 0.784f))) << Show(pressed);
}

// A picture made at run time whose left half is red and right half green.
std::shared_ptr<gfx::Image> TwoHalves() {
  // Wide enough that filtering only blends a pixel or two at the seam.
  auto image = std::make_shared<gfx::Image>();
  image->width = 64;
  image->height = 4;
  image->pixels.resize(64 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = &image->pixels[std::size_t(y * 64 + x) * 4];
      p[0] = x < 32 ? 255 : 0, p[1] = x < 32 ? 0 : 255, p[2] = 0, p[3] = 255;
    }
  return image;
}

TEST_F(UiOnDevice, RunTimePicturesShowThroughTheirUvRectangle) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* whole = MakeImage("Whole", canvas, {0, 1000, 1080, 200});  // px y 500..600
  whole->SetPicture(TwoHalves());
  RectTransform* frameRect = MakeRect("Frame", canvas, {0, 0}, {0, 0}, {0, 200}, {1080, 200}, {0, 0});  // px y 100..200
  auto* raw = frameRect->GetGameObject()->AddComponent<RawImage>();
  raw->SetPicture(TwoHalves());
  raw->uvRect = {0.5f, 0.0f, 0.5f, 1.0f};  // the right half only, as a sprite-sheet frame

  const gfx::Image frame = Draw();
  EXPECT_TRUE(Near(At(frame, 60, 550), Color(1, 0, 0))) << Show(At(frame, 60, 550));
  EXPECT_TRUE(Near(At(frame, 480, 550), Color(0, 1, 0))) << Show(At(frame, 480, 550));
  EXPECT_TRUE(Near(At(frame, 60, 150), Color(0, 1, 0))) << Show(At(frame, 60, 150));
  EXPECT_TRUE(Near(At(frame, 480, 150), Color(0, 1, 0))) << Show(At(frame, 480, 150));

  // Replacing the picture frees the old texture and shows the new one.
  auto blue = TwoHalves();
  for (std::size_t i = 0; i < blue->pixels.size(); i += 4) blue->pixels[i] = 0, blue->pixels[i + 1] = 0, blue->pixels[i + 2] = 255;
  raw->SetPicture(blue);
  EXPECT_TRUE(Near(At(Draw(), 60, 150), Color(0, 0, 1)));
}

}  // namespace
}  // namespace uitest
