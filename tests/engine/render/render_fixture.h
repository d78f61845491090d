#pragma once
// Shared helpers of the render tests: an offscreen device per suite, a world
// drawing on it, pixels in view coordinates and a temporary content folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/render/render.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

namespace rendertest {

using namespace engine;

// Draws on one hidden 540 x 960 window (the game's own view size, no bars).
class DeviceTest : public testing::Test {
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
    world_ = std::make_unique<World>(WorldOptions{true, 7});
    RenderSystem::Current().SetDevice(device_);
  }
  void TearDown() override { world_.reset(); }

  gfx::Device& Device() { return *device_; }
  World& TheWorld() { return *world_; }

  // Runs frames of 20 ms and reads the last one back.
  gfx::Image Frames(int count = 1) {
    world_->Run(count, 0.02);
    return device_->ReadPixels();
  }

  static inline gfx::Device* device_ = nullptr;
  std::unique_ptr<World> world_;
};

// A pixel of the frame with the view's origin at the bottom left (the window is the view).
inline glm::ivec3 PixelAt(const gfx::Image& frame, int x, int y) {
  return glm::ivec3(frame.At(x, frame.height - 1 - y));
}
inline glm::ivec3 PixelAt(const gfx::Image& frame, Vector3 screen) {
  return PixelAt(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

inline glm::ivec3 Bytes(Color c) { return glm::ivec3(glm::round(Vector3(c.r, c.g, c.b) * 255.0f)); }

inline bool Near(glm::ivec3 pixel, Color want, int tolerance = 6) {
  return glm::all(glm::lessThanEqual(glm::abs(pixel - Bytes(want)), glm::ivec3(tolerance)));
}

inline std::string Show(glm::ivec3 p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// A camera at (0, 0, -10) looking along +z that clears to `background`.
inline Camera* MakeCamera(Color background, bool orthographic = false) {
  GameObject* o = GameObject::Create("Camera");
  o->SetTag("MainCamera");
  o->GetTransform()->SetPosition({0, 0, -10});
  auto* camera = o->AddComponent<Camera>();
  camera->backgroundColor = background;
  camera->orthographic = orthographic;
  return camera;
}

// An unlit shape in a flat colour, so pixels can be compared exactly.
inline MeshRenderer* MakeShape(const std::string& name, PrimitiveType type, Vector3 position, Color color,
                               float size = 1.0f) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform()->SetPosition(position);
  o->GetTransform()->SetLocalScale(Vector3(size));
  o->AddComponent<MeshFilter>()->mesh = type;
  auto* renderer = o->AddComponent<MeshRenderer>();
  Material* m = renderer->GetMaterial();
  m->shader = MaterialShader::Unlit;
  m->color = color;
  return renderer;
}

// Content folders write text with Write("resources/...") and pictures with this.
using testsupport::ContentFolder;
inline void WritePicture(const ContentFolder& folder, const std::string& resource, const gfx::Image& image) {
  const std::string path = folder.Root() + "/resources/" + resource;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(gfx::WritePng(image, path));
}

// A picture whose left half is one colour and right half another.
inline gfx::Image TwoColourPicture(int width, int height, glm::u8vec4 left, glm::u8vec4 right) {
  gfx::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const glm::u8vec4 c = x < width / 2 ? left : right;
      std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      p[0] = c.x, p[1] = c.y, p[2] = c.z, p[3] = c.w;
    }
  return image;
}

}  // namespace rendertest
