// Shipped levels drawn by the real renderer offscreen: every ball shows in
// its level's colour where the camera sees it.

#include <algorithm>
#include <cmath>

#include "engine/gfx/gfx.h"
#include "engine/render/render.h"
#include "tests/src/games/BallDropGame/level_fixture.h"

namespace balldroptest {
namespace {

// Hue in degrees and saturation of a colour with channels 0..1.
std::pair<float, float> HueSaturation(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), range = hi - lo;
  // Greys and black have no hue; returning here also keeps the divisions below away from a zero
  // range.
  if (hi <= 0.0f || range <= 1e-6f) return {0.0f, 0.0f};
  float h;
  // The added 6 keeps hues just below red from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5,
  // so 330 degrees.
  if (hi == r) h = std::fmod((g - b) / range + 6.0f, 6.0f);
  else if (hi == g) h = (b - r) / range + 2.0f;
  else h = (r - g) / range + 4.0f;
  return {h * 60.0f, range / hi};
}

float HueDistance(float a, float b) {
  const float d = std::abs(a - b);
  // Hue is a circle, so the shorter way round counts: 350 and 10 differ by 20, not 340.
  return std::min(d, 360.0f - d);
}

class BallDropFrame : public BallDropLevel {
 protected:
  static void SetUpTestSuite() {
    engine::gfx::DeviceSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    // The suite's tests share this one device; release() hands ownership to the raw pointer, which
    // TearDownTestSuite deletes.
    device_ = engine::gfx::Device::Create(settings).release();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  ~BallDropFrame() override {
    // A failed ASSERT leaves the test before its own detach, so the device is detached here too,
    // while the base class still holds the world.
    if (world_) engine::RenderSystem::Current().SetDevice(nullptr);
  }

  static inline engine::gfx::Device* device_ = nullptr;
};

TEST_F(BallDropFrame, EveryBallShowsInItsLevelsColour) {
  ASSERT_NE(device_, nullptr) << "no offscreen GL context";
  for (const char* level : {"BallDrop_1", "BallDrop_2", "BallDrop_3"}) {
    ASSERT_TRUE(Begin(level));
    // Begin replaces the world, so the device is attached anew for each level; the five frames
    // that follow run with it.
    engine::RenderSystem::Current().SetDevice(device_);
    Run(0.1);
    const engine::gfx::Image frame = device_->ReadPixels();
    ASSERT_EQ(frame.width, engine::Screen::Width());
    engine::Camera* camera = engine::Camera::Main();
    int checked = 0;
    for (BallDropGame::BallItem* ball : Balls()) {
      const engine::Material* material = ball->listMat[static_cast<size_t>(ball->GetBallID())].Get();
      ASSERT_NE(material, nullptr);
      // A point on the ball's face toward the camera, a little below the highlight.
      const float r = ball->GetRadius();
      // The offset is about 0.97 of the radius long, so the point lies just inside the surface.
      const engine::Vector3 spot = ball->GetTransform()->GetPosition() + engine::Vector3(0.2f * r, -0.3f * r, -0.9f * r);
      const engine::Vector3 screen = camera->WorldToScreenPoint(spot);
      // Screen y is flipped into an image row: in a 100-row frame, y 0 reads row 99.
      const glm::u8vec4 pixel = frame.At(static_cast<int>(screen.x), frame.height - 1 - static_cast<int>(screen.y));
      const auto [hue, saturation] = HueSaturation(pixel.x / 255.0f, pixel.y / 255.0f, pixel.z / 255.0f);
      const engine::Color want = material->color;
      const auto [wantHue, wantSaturation] = HueSaturation(want.r, want.g, want.b);
      // Shading changes brightness, so only hue and saturation are compared, with some slack.
      EXPECT_LT(HueDistance(hue, wantHue), 25.0f) << level << " " << ball->GetGameObject()->GetName();
      EXPECT_GT(saturation, 0.5f * wantSaturation) << level << " " << ball->GetGameObject()->GetName();
      ++checked;
    }
    EXPECT_GE(checked, 3) << level << ": the pre-placed balls and the held one";
    engine::RenderSystem::Current().SetDevice(nullptr);
  }
}

}  // namespace
}  // namespace balldroptest
