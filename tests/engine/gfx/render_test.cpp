/*
 * Renders small scenes and UI frames offscreen, reads the pixels back and compares them, with a
 * tolerance, to the expected colours. The tests share one device, created before the first and
 * deleted after the last, so meshes, cached text and frame counters live on from test to test. A
 * frame follows a fixed order: BeginFrame, BeginCamera, mesh or UI draws, EndFrame, and only then
 * ReadPixels and LastFrameStats. Counters from the last frame show batching and caching that
 * pixels cannot. Tests that provoke errors capture the log with console output turned off.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/gfx/gfx.h"
#include "platform/log/log.h"

namespace engine::gfx {
namespace {

// One offscreen device for the suite. The window is wider than 9:16, so the
// view (540 x 960) is letterboxed with 50-pixel bars left and right.
class RenderTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    DeviceSettings settings;
    settings.windowSize = {640, 960};
    settings.hidden = true;
    // With no wait for the display, tests that run hundreds of frames finish quickly.
    settings.vsync = false;
    // The suite owns the device through a raw static pointer, because gtest builds a new fixture
    // object for each test. TearDownTestSuite deletes it.
    device_ = Device::Create(settings).release();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so D() is not reached with a null
  // device.
  void SetUp() override { ASSERT_NE(device_, nullptr) << "no offscreen GL context"; }

  Device& D() { return *device_; }

  static Camera Clearing(glm::vec4 color) {
    Camera camera;
    camera.clearColor = color;
    return camera;
  }

  // A pixel of the frame in view coordinates (origin at the view's bottom left).
  static glm::ivec4 ViewPixel(const Image& frame, const PixelRect& view, int x, int y) {
    // The image stores its top row first while view coordinates count upwards, so the row is
    // flipped. In a 960-pixel frame with view.y at 0, view y 0 reads row 959 and y 959 reads row
    // 0. The view's x offset skips the left bar.
    const glm::u8vec4 p = frame.At(view.x + x, frame.height - 1 - (view.y + y));
    return glm::ivec4(p);
  }

  // Draws the UI calls over a black view and reads the frame back.
  template <typename F>
  Image DrawUiFrame(F&& draw, glm::vec2 canvas = {1080, 1920}) {
    // BeginUi comes after the camera, so the UI lands on the black clear colour. The default
    // canvas is twice the view in both directions, which is why tests halve canvas coordinates to
    // get pixels.
    D().BeginFrame();
    D().BeginCamera(Clearing({0, 0, 0, 1}));
    D().BeginUi(canvas);
    draw();
    D().EndFrame();
    return D().ReadPixels();
  }

  static inline Device* device_ = nullptr;
};

const glm::vec4 SKY(0.1f, 0.2f, 0.6f, 1.0f);

// Compares red, green and blue only and ignores alpha; tests that care about alpha check it
// themselves. The tolerance applies to each channel: 0.2 becomes 51, so 48 to 54 pass by default.
bool Near(glm::ivec4 pixel, glm::vec4 color, int tolerance = 3) {
  const glm::ivec4 want = glm::ivec4(glm::round(color * 255.0f));
  return glm::all(glm::lessThanEqual(glm::abs(glm::ivec3(pixel) - glm::ivec3(want)), glm::ivec3(tolerance)));
}

TEST_F(RenderTest, LitSphereIsRedInTheMiddleAndTheClearColourAtTheCorners) {
  D().BeginFrame();
  D().SetLighting({});
  D().BeginCamera(Clearing(SKY));
  Material red;
  red.color = {0.9f, 0.1f, 0.1f, 1.0f};
  D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Sphere), glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)), red);
  D().EndFrame();
  const Image frame = D().ReadPixels();
  const PixelRect view = D().ViewRect();
  // The view is 960 * 9 / 16 = 540 pixels wide, which leaves (640 - 540) / 2 = 50 on each side.
  // The probes below rely on these numbers.
  ASSERT_EQ(view, (PixelRect{50, 0, 540, 960}));

  const glm::ivec4 centre = ViewPixel(frame, view, 270, 480);
  EXPECT_GT(centre.x, 120);
  // Ratios rather than exact values, so the check holds for any reasonable light as long as red
  // dominates.
  EXPECT_GT(centre.x, 2 * centre.y);
  EXPECT_GT(centre.x, 2 * centre.z);
  // The corners lie two pixels inside the view, so they also show that the clear colour reaches
  // its edges and not just its middle.
  for (glm::ivec2 corner : {glm::ivec2(2, 2), glm::ivec2(537, 2), glm::ivec2(2, 957), glm::ivec2(537, 957)}) {
    EXPECT_TRUE(Near(ViewPixel(frame, view, corner.x, corner.y), SKY)) << corner.x << "," << corner.y;
  }
  // The sphere is about 340 pixels across. The light comes from above: its top
  // is brighter than its bottom, and shading varies smoothly in between.
  const int top = ViewPixel(frame, view, 270, 480 + 110).x, bottom = ViewPixel(frame, view, 270, 480 - 110).x;
  // Both probes are 110 pixels from the centre, well inside the sphere's radius of about 170, so
  // neither touches the background.
  EXPECT_GT(top, bottom + 30);
  // Walks the same column from y 380 to 580 in steps of 4. A jump of more than 12 levels between
  // neighbours would mean visible facets or bands.
  for (int y = 480 - 100; y < 480 + 100; y += 4) {
    EXPECT_LE(std::abs(ViewPixel(frame, view, 270, y + 4).x - ViewPixel(frame, view, 270, y).x), 12) << y;
  }
  // The bars beside the view stay black.
  EXPECT_EQ(glm::ivec3(frame.At(10, 480)), glm::ivec3(0));
  // These reads use frame coordinates: x 10 lies in the left bar (0 to 49) and x 630 in the right
  // one (590 to 639).
  EXPECT_EQ(glm::ivec3(frame.At(630, 480)), glm::ivec3(0));
}

// Mirroring reverses the winding of a mesh on screen just as turning it away does, so culling by
// winding alone would also drop mirrored objects. The three cases tell the two apart: only the
// quad that really shows its back may vanish.
TEST_F(RenderTest, CullsBackFacesButNotMirroredFronts) {
  struct Case {
    const char* name;
    glm::mat4 world;
    bool visible;
  };
  const glm::mat4 big = glm::scale(glm::mat4(1.0f), glm::vec3(4.0f));
  const Case cases[] = {
      {"facing the camera", big, true},
      {"turned away", glm::rotate(big, glm::radians(180.0f), glm::vec3(0, 1, 0)), false},
      {"mirrored in x", glm::scale(big, glm::vec3(-1, 1, 1)), true},
  };
  Material white;
  // Unlit keeps a visible quad bright whichever way its normal points, so darkness in the middle
  // can only mean it was culled.
  white.shader = ShaderKind::Unlit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D().BeginFrame();
    D().BeginCamera(Clearing({0, 0, 0, 1}));
    D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Quad), c.world, white);
    D().EndFrame();
    const glm::ivec4 centre = ViewPixel(D().ReadPixels(), D().ViewRect(), 270, 480);
    // Compares in both directions: a visible quad must be bright and a culled one must leave the
    // black background.
    EXPECT_EQ(centre.x > 200, c.visible);
  }
}

TEST_F(RenderTest, TransparentDrawsGoBackToFrontAndOpaqueOnesAreGrouped) {
  D().BeginFrame();
  D().BeginCamera(Clearing({0, 0, 0, 1}));
  Material red, blue;
  // Both quads use half alpha, so the final colour reveals which was blended last.
  red.shader = blue.shader = ShaderKind::UnlitTransparent;
  red.color = {1, 0, 0, 0.5f};
  blue.color = {0, 0, 1, 0.5f};
  const glm::mat4 big = glm::scale(glm::mat4(1.0f), glm::vec3(4.0f));
  const MeshHandle quad = D().PrimitiveMesh(PrimitiveShape::Quad);
  // The near red quad is submitted first; it must still be blended last.
  D().DrawMesh(quad, big, red);
  // The default camera looks towards positive z, so moving blue to z = 2 puts it behind red. Blue
  // first gives (0, 0, 0.5), then red over it gives (0.5, 0, 0.25), about 128 red and 64 blue. The
  // opposite order would swap the two values.
  D().DrawMesh(quad, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2)) * big, blue);
  // Opaque draws alternating shaders and meshes, off to the side.
  Material lit, unlit;
  unlit.shader = ShaderKind::Unlit;
  // The shape alternates every draw and the material every two, so the eight draws give four mesh
  // and material pairs, each used twice. Submitted in this order, equal pairs are never
  // neighbours, and only sorting can bring them together.
  for (int i = 0; i < 8; ++i) {
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f + 0.5f * float(i), -6.0f, 0.0f));
    D().DrawMesh(D().PrimitiveMesh(i % 2 == 0 ? PrimitiveShape::Cube : PrimitiveShape::Sphere), world,
                 i % 4 < 2 ? lit : unlit);
  }
  D().EndFrame();
  const glm::ivec4 centre = ViewPixel(D().ReadPixels(), D().ViewRect(), 270, 480);
  EXPECT_GT(centre.x, centre.z + 40) << "red over blue";
  EXPECT_GT(centre.z, 40) << "blue shows through";

  const FrameStats& stats = D().LastFrameStats();
  // Two quads and eight opaque shapes: instances count what was submitted, however the draws are
  // merged.
  EXPECT_EQ(stats.instances, 10);
  // Cube and sphere per shader, then both quads in one draw: neighbours back
  // to front with the same mesh and material are blended in instance order.
  EXPECT_EQ(stats.drawCalls, 5);
  EXPECT_LE(stats.programChanges, 3);  // lit, unlit, and back for nothing else
  // At most one mesh change for each of the five draw calls.
  EXPECT_LE(stats.meshChanges, 5);
}

// Draws that differ only in colour can share a call if the colour travels with each instance.
// Reading every shape back shows that merging did not give one shape another's colour or position.
TEST_F(RenderTest, DrawsSharingMeshAndMaterialAreOneInstancedDrawInTheirOwnColours) {
  struct Shape {
    const char* name;
    glm::ivec2 at;  // view pixels of its centre
    int channel;    // the colour it is drawn in: 0 red, 1 green, 2 blue
    bool mirrored;
    float glossiness;
  };
  // Three colours of one lit material are one draw; a mirrored one (the
  // winding) and a glossier one (a uniform) need draws of their own.
  const Shape shapes[] = {
      {"red", {135, 720}, 0, false, 0.3f},         {"green", {405, 720}, 1, false, 0.3f},
      {"blue", {135, 240}, 2, false, 0.3f},        {"mirrored red", {405, 240}, 0, true, 0.3f},
      {"glossy green", {270, 480}, 1, false, 0.9f},
  };
  D().BeginFrame();
  // Lighting is set here explicitly, since these materials use the lit shader and their brightness
  // depends on it.
  D().SetLighting({});
  D().BeginCamera(Clearing({0, 0, 0, 1}));
  // Needed before the draws, because the shapes are placed in the world from the pixels where they
  // will later be probed.
  const PixelRect view = D().ViewRect();
  // The default camera sees 2 * 10 * tan(30 degrees) units of height at z = 0.
  const float unitsPerPixel = 2.0f * 10.0f * std::tan(glm::radians(30.0f)) / float(view.height);
  for (const Shape& s : shapes) {
    Material m;
    m.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The channel number indexes the colour vector, so the same number later picks the pixel
    // component that must dominate.
    m.color[s.channel] = 1.0f;
    m.glossiness = s.glossiness;
    // Turns a pixel into an offset from the view's centre in world units. One pixel is about 11.55
    // / 960 = 0.012 units, so (135, 720) is (-135, 240) pixels from the centre and lands near
    // (-1.62, 2.89). At two units, about 166 pixels, the quads do not overlap.
    const glm::vec2 centre = (glm::vec2(s.at) - glm::vec2(view.width, view.height) * 0.5f) * unitsPerPixel;
    // A negative x scale flips the winding but leaves a centred quad covering the same pixels, so
    // the mirrored shape is probed like the others.
    const glm::mat4 world = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(centre, 0.0f)),
                                       glm::vec3(s.mirrored ? -2.0f : 2.0f, 2.0f, 1.0f));
    D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Quad), world, m);
  }
  D().EndFrame();
  const Image frame = D().ReadPixels();
  for (const Shape& s : shapes) {
    const glm::ivec4 p = ViewPixel(frame, view, s.at.x, s.at.y);
    EXPECT_GT(p[s.channel], 100) << s.name;
    for (int c = 0; c < 3; ++c) {
      if (c == s.channel) continue;
      // The other channels are compared with half the main one rather than with zero, which leaves
      // room for light that is not tinted by the material.
      EXPECT_LT(p[c], p[s.channel] / 2) << s.name;
    }
  }
  EXPECT_EQ(D().LastFrameStats().instances, 5);
  // One call for red, green and blue, one for the mirrored quad and one for the glossy one.
  EXPECT_EQ(D().LastFrameStats().drawCalls, 3);
}

TEST_F(RenderTest, DepthOnlyCameraKeepsWhatTheCameraBeforeItDrew) {
  // SolidColor serves as the contrast. The cube shows in both passes, because both clear depth;
  // only the corner tells whether the first camera's colours were kept.
  for (ClearFlags second : {ClearFlags::DepthOnly, ClearFlags::SolidColor}) {
    D().BeginFrame();
    D().BeginCamera(Clearing(SKY));
    Material red;
    red.shader = ShaderKind::Unlit;
    red.color = {1, 0, 0, 1};
    // A wall filling the first camera's view, nearer than the second camera's
    // cube: the cube is hidden unless depth is cleared between them.
    D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Quad),
                 glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -8)), glm::vec3(3.0f)), red);
    // The overlay has a green clear colour in both passes, so a DepthOnly camera that wrongly
    // cleared colour would turn the corner green.
    Camera overlay = Clearing({0, 1, 0, 1});
    overlay.clearFlags = second;
    D().BeginCamera(overlay);
    Material white;
    white.shader = ShaderKind::Unlit;
    D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Cube), glm::mat4(1.0f), white);
    D().EndFrame();
    const Image frame = D().ReadPixels();
    const PixelRect view = D().ViewRect();
    const glm::ivec4 middle = ViewPixel(frame, view, 270, 480);
    // The cube covers only some 90 pixels around the centre, so this corner shows either the wall
    // or the second camera's clear colour.
    const glm::ivec4 wall = ViewPixel(frame, view, 5, 5);
    EXPECT_TRUE(Near(middle, {1, 1, 1, 1})) << "the cube is drawn over the nearer wall";
    EXPECT_TRUE(Near(wall, second == ClearFlags::DepthOnly ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 1, 0, 1)));
  }
}

TEST_F(RenderTest, RoundedPanelHasSoftRoundCornersAndSolidInside) {
  // Canvas 1080 x 1920 on a 540 x 960 view: two canvas units per pixel.
  const Rect panel{140, 760, 800, 400};
  const Image frame = DrawUiFrame([&] {
    UiDraw draw;
    draw.rect = panel;
    draw.color = {0, 1, 0, 1};
    draw.cornerRadius = 100;
    D().DrawUi(draw);
  });
  const PixelRect view = D().ViewRect();
  // Takes canvas units and returns the view pixel that covers them, halving both coordinates.
  const auto at = [&](float cx, float cy) { return ViewPixel(frame, view, int(cx / 2), int(cy / 2)); };
  EXPECT_TRUE(Near(at(540, 960), {0, 1, 0, 1}));                 // centre
  EXPECT_TRUE(Near(at(panel.x + 4, 960), {0, 1, 0, 1}));         // straight left edge
  // The corner's circle is centred 100 units in from both edges. A point 6 units in is 94 * 1.41,
  // about 133, away from that centre, outside the radius of 100.
  EXPECT_TRUE(Near(at(panel.x + 6, panel.y + 6), {0, 0, 0, 1})); // cut-off corner
  EXPECT_TRUE(Near(at(panel.x - 6, 960), {0, 0, 0, 1}));         // outside
  // Along the corner's diagonal the edge is anti-aliased: some pixel is in between.
  bool soft = false;
  // On the diagonal the arc crosses about 100 - 70.7 = 29 units in from each edge. The loop covers
  // 20 to 59, so it starts outside the panel and ends inside. Each pixel spans two units and is
  // therefore read twice.
  for (int i = 0; i < 40; ++i) {
    const int g = at(panel.x + 20 + float(i), panel.y + 20 + float(i)).y;
    // Green between 30 and 225 means partial cover; a hard edge would give only values near 0 or
    // 255.
    soft = soft || (g > 30 && g < 225);
  }
  EXPECT_TRUE(soft);
}

TEST_F(RenderTest, FillAmountAndClipCutTheRectangle) {
  struct Case {
    const char* name;
    FillMethod fill;
    float amount;
    int origin;
    bool clockwise;
    std::optional<Rect> clip;
    // Each probe pairs a canvas point with whether the rectangle must show there, so a case checks
    // what was cut as well as what was kept.
    std::vector<std::pair<glm::vec2, bool>> probes;  // canvas point, drawn
  };
  // The rectangle covers (240, 660) to (840, 1260); its centre is (540, 960).
  const std::vector<Case> cases = {
      {"horizontal from the left", FillMethod::Horizontal, 0.5f, 0, true, {},
       {{{300, 960}, true}, {{780, 960}, false}}},
      {"horizontal from the right", FillMethod::Horizontal, 0.25f, 1, true, {},
       {{{300, 960}, false}, {{800, 960}, true}}},
      {"vertical from the top", FillMethod::Vertical, 0.5f, 1, true, {},
       {{{540, 1200}, true}, {{540, 700}, false}}},
      // A quarter turn clockwise from the bottom sweeps the bottom-left quarter.
      {"radial clockwise", FillMethod::Radial360, 0.25f, 0, true, {},
       {{{400, 800}, true}, {{680, 800}, false}, {{400, 1120}, false}}},
      {"radial counter-clockwise", FillMethod::Radial360, 0.25f, 0, false, {},
       {{{680, 800}, true}, {{400, 800}, false}}},
      {"clipped to the left half", FillMethod::None, 1.0f, 0, true, Rect{0, 0, 540, 1920},
       {{{300, 960}, true}, {{780, 960}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image frame = DrawUiFrame([&] {
      UiDraw draw;
      draw.rect = {240, 660, 600, 600};
      draw.fill = c.fill;
      draw.fillAmount = c.amount;
      draw.fillOrigin = c.origin;
      draw.fillClockwise = c.clockwise;
      draw.clip = c.clip;
      D().DrawUi(draw);
    });
    for (const auto& [point, drawn] : c.probes) {
      const glm::ivec4 p = ViewPixel(frame, D().ViewRect(), int(point.x / 2), int(point.y / 2));
      // The draw sets no colour and shows as white, so the red channel alone tells whether the
      // point was covered.
      EXPECT_EQ(p.x > 200, drawn) << point.x << "," << point.y;
    }
  }
}

TEST_F(RenderTest, UiDrawsKeepTheirOrderAndAlpha) {
  const Image frame = DrawUiFrame([&] {
    UiDraw back, front;
    back.rect = front.rect = {0, 0, 1080, 1920};
    back.color = {1, 0, 0, 1};
    front.color = {0, 0, 1, 1};
    // This alpha multiplies the colour's own alpha of 1, so blue covers half and leaves half of
    // the red: (0.5, 0, 0.5). If the draws were reordered, opaque red would hide blue entirely.
    front.alpha = 0.5f;  // a group fade
    D().DrawUi(back);
    D().DrawUi(front);
  });
  EXPECT_TRUE(Near(ViewPixel(frame, D().ViewRect(), 270, 480), {0.5f, 0, 0.5f, 1}, 4));
}

TEST_F(RenderTest, TextIsDrawnInsideItsRectAndCachedBetweenFrames) {
  const std::string font = FindSystemFont("DejaVuSans.ttf");
  ASSERT_FALSE(font.empty());
  UiText text;
  text.rect = {100, 900, 880, 200};
  text.text = "Hello <color=#FF0000>red</color> world";
  text.style.font = {font, 0};
  text.style.size = 64;
  text.style.horizontal = HorizontalAlign::Center;
  text.style.vertical = VerticalAlign::Middle;
  const Image frame = DrawUiFrame([&] { D().DrawUiText(text); });
  // The first draw of this text has to build its bitmap, colour tags included, as a single block.
  EXPECT_EQ(D().LastFrameStats().textRasterised, 1);

  const PixelRect view = D().ViewRect();
  int white = 0, red = 0, outside = 0, ink = 0;
  long sumX = 0;
  for (int y = 0; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      const glm::ivec4 p = ViewPixel(frame, view, x, y);
      // A pixel counts as ink once any channel reaches 128. Fainter edge pixels are treated as
      // background.
      if (p.x < 128 && p.y < 128 && p.z < 128) continue;
      // Pixels are doubled to compare them with the rectangle in canvas units, x 100 to 980 and y
      // 900 to 1100.
      const bool inRect = x * 2 >= 100 && x * 2 <= 980 && y * 2 >= 900 && y * 2 <= 1100;
      if (!inRect) {
        ++outside;
        continue;
      }
      // Green and blue are both high only in white glyphs; the red word has them near zero.
      // Blended edge pixels may match neither test but still count as ink.
      if (p.y > 200 && p.z > 200) ++white;
      if (p.x > 200 && p.y < 60) ++red;
      sumX += x;
      ++ink;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(white, 100);
  EXPECT_GT(red, 30);
  // The rectangle's middle is 100 + 880 / 2 = 540 canvas units, pixel 270. The tolerance allows
  // for letters of uneven weight on either side.
  EXPECT_NEAR(double(sumX) / double(ink), 270.0, 25.0) << "centred";

  DrawUiFrame([&] { D().DrawUiText(text); });
  EXPECT_EQ(D().LastFrameStats().textRasterised, 0);
  // A fade is applied when drawing, not by rasterising again.
  text.style.color.w = 0.5f;
  // Only the alpha of the style's colour changed, so the cached block must still be found;
  // otherwise a fading label would be rasterised every frame.
  DrawUiFrame([&] { D().DrawUiText(text); });
  EXPECT_EQ(D().LastFrameStats().textRasterised, 0);
}

TEST_F(RenderTest, WorldTextBlocksAreSharedAndReleasedWhenUnused) {
  TextStyle style;
  style.font = {FindSystemFont("DejaVuSans.ttf"), 0};
  style.size = 48;
  // Text returns a texture and its size without drawing anything. Asking again with the same
  // string and style must give the same handle.
  const TextTexture first = D().Text("Combo x3", style);
  ASSERT_TRUE(D().IsValid(first.texture));
  EXPECT_GT(first.size.x, first.size.y);
  EXPECT_EQ(D().TextureSize(first.texture), first.size);
  EXPECT_EQ(D().Text("Combo x3", style).texture, first.texture);

  // Drawn on a quad facing the camera, the block reads as white ink.
  D().BeginFrame();
  D().BeginCamera(Clearing({0, 0, 0, 1}));
  Material ink;
  ink.shader = ShaderKind::UnlitTransparent;
  ink.texture = first.texture;
  // The quad takes the block's aspect ratio so the letters are not stretched. At 8 units wide it
  // is larger than the view, about 6.5 units, so the middle of the text fills the row scanned
  // below.
  D().DrawMesh(D().PrimitiveMesh(PrimitiveShape::Quad),
               glm::scale(glm::mat4(1.0f), glm::vec3(8.0f, 8.0f * float(first.size.y) / float(first.size.x), 1.0f)),
               ink);
  D().EndFrame();
  const Image frame = D().ReadPixels();
  int bright = 0;
  for (int x = 0; x < frame.width; ++x) bright += frame.At(x, frame.height / 2).x > 200 ? 1 : 0;
  EXPECT_GT(bright, 10);

  // Nobody asks for it for a few seconds of frames: its texture goes.
  for (int i = 0; i < 400; ++i) {
    // Empty frames still age the cache. The handle held by this test does not count as use; only
    // asking for the text again would keep the block.
    D().BeginFrame();
    D().EndFrame();
  }
  EXPECT_FALSE(D().IsValid(first.texture));
}

TEST_F(RenderTest, PngPicturesRoundTripAndShowUpright) {
  // A 2 x 2 picture, top row first: red, green / blue, white.
  Image picture;
  picture.width = picture.height = 2;
  picture.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const std::string path = (std::filesystem::path(testing::TempDir()) / "gfx_picture.png").string();
  ASSERT_TRUE(WritePng(picture, path));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument stop the line from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<Image> decoded = DecodeImage(bytes, "gfx_picture.png");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, picture.pixels);

  // Point filtering keeps the four texels as solid quarters of the view; smoothing would mix their
  // colours at the probes.
  const TextureHandle texture = D().CreateTextureFromFile(bytes, "gfx_picture.png", {TextureFilter::Point});
  ASSERT_TRUE(D().IsValid(texture));
  EXPECT_EQ(D().TextureSize(texture), glm::ivec2(2, 2));
  const Image frame = DrawUiFrame([&] {
    UiDraw draw;
    draw.rect = {0, 0, 1080, 1920};
    draw.texture = texture;
    D().DrawUi(draw);
  });
  const PixelRect view = D().ViewRect();
  // View y grows upwards, so y 800 lies in the upper half, where the picture's first row must
  // appear.
  EXPECT_TRUE(Near(ViewPixel(frame, view, 100, 800), {1, 0, 0, 1}));  // top left
  EXPECT_TRUE(Near(ViewPixel(frame, view, 400, 800), {0, 1, 0, 1}));  // top right
  EXPECT_TRUE(Near(ViewPixel(frame, view, 100, 100), {0, 0, 1, 1}));  // bottom left
  EXPECT_TRUE(Near(ViewPixel(frame, view, 400, 100), {1, 1, 1, 1}));  // bottom right
  D().ReleaseTexture(texture);
  EXPECT_FALSE(D().IsValid(texture));
  std::filesystem::remove(path);
}

TEST_F(RenderTest, ScreenshotIsAReadablePngOfTheWholeDrawable) {
  D().BeginFrame();
  D().BeginCamera(Clearing(SKY));
  D().EndFrame();
  const std::string path = (std::filesystem::path(testing::TempDir()) / "gfx_screenshot.png").string();
  ASSERT_TRUE(D().SaveScreenshot(path));
  int width = 0, height = 0, channels = 0;
  // The last argument forces four channels in memory whatever the file holds, so the pixel stride
  // below is always 4.
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(glm::ivec2(width, height), D().DrawableSize());
  const auto pixel = [&](int x, int y) {
    const stbi_uc* p = data + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return glm::ivec4(p[0], p[1], p[2], p[3]);
  };
  EXPECT_TRUE(Near(pixel(320, 480), SKY));
  // Near ignores alpha, so opacity is checked separately: the saved picture must not be
  // see-through.
  EXPECT_EQ(pixel(320, 480).w, 255);
  // Column 5 lies in the left bar, which shows that the screenshot covers the whole drawable and
  // not just the view.
  EXPECT_EQ(glm::ivec3(pixel(5, 480)), glm::ivec3(0));
  stbi_image_free(data);
  std::filesystem::remove(path);

  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);
  // The directory does not exist, so writing fails: the call reports it by its result and one
  // logged message.
  EXPECT_FALSE(D().SaveScreenshot((std::filesystem::path(testing::TempDir()) / "no/such/dir/shot.png").string()));
  platform::log::SetConsoleEnabled(true);
  EXPECT_TRUE(capture.Contains("Gfx: cannot write PNG"));
}

TEST_F(RenderTest, StaleHandlesAndBadPicturesAreRefusedWithOneLine) {
  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);
  const MeshHandle mesh = D().CreateMesh(MakeCube());
  ASSERT_TRUE(D().IsValid(mesh));
  D().ReleaseMesh(mesh);
  // If the new cube takes the freed slot, the old handle must still not resolve to it. Otherwise
  // the draws below would show the wrong mesh and the draw count would not be 0.
  const MeshHandle reused = D().CreateMesh(MakeCube());  // may take the same slot
  // Two frames with the same bad draw, yet the message is expected once, so a stale handle cannot
  // flood the log every frame.
  for (int frame = 0; frame < 2; ++frame) {
    D().BeginFrame();
    D().BeginCamera(Clearing(SKY));
    D().DrawMesh(mesh, glm::scale(glm::mat4(1.0f), glm::vec3(4.0f)), {});
    D().EndFrame();
  }
  EXPECT_EQ(D().LastFrameStats().drawCalls, 0);
  EXPECT_EQ(capture.Count("Gfx: a draw uses a released or unknown mesh"), 1);
  EXPECT_TRUE(D().IsValid(reused));
  D().ReleaseMesh(reused);

  const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(D().CreateTextureFromFile(junk, "junk.png"));
  EXPECT_TRUE(capture.Contains("Gfx: cannot decode image 'junk.png'"));
  MeshData broken = MakeQuad();
  // Three indices are added so that the list still forms whole triangles, and 99, which is beyond
  // the quad's vertices, is the only reason to refuse it.
  broken.indices.push_back(99);
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  EXPECT_FALSE(D().CreateMesh(broken));
  platform::log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine::gfx
