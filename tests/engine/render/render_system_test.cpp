// The render system on a real offscreen device: what is drawn, by which
// camera, in which order, with which light, textures and overlays.

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace rendertest {
namespace {

// The channels lie far apart, so Near's tolerance of 6 per channel cannot take one of these
// colours for another.
const Color BLACK(0, 0, 0);
const Color GREY(0.5f, 0.5f, 0.5f);
const Color RED(1, 0, 0);
const Color GREEN(0, 1, 0);
const Color BLUE(0, 0, 1);
const Color YELLOW(1, 1, 0);

class RenderSystemTest : public DeviceTest {};

TEST_F(RenderSystemTest, DrawsEnabledRenderersOfActiveObjectsOnTheCameraMaskOnly) {
  constexpr int HIDDEN_LAYER = 8;
  Camera* camera = MakeCamera(BLACK);
  // The mask has one bit per layer. Clearing bit 8 leaves 0xFFFFFEFF, which admits every layer but
  // the hidden one.
  camera->cullingMask = ~(1u << HIDDEN_LAYER);
  MeshRenderer* visible = MakeShape("Visible", PrimitiveType::Cube, {-1.5f, 1.5f, 0}, RED);
  MeshRenderer* inactive = MakeShape("Inactive", PrimitiveType::Cube, {1.5f, 1.5f, 0}, GREEN);
  inactive->GetGameObject()->SetActive(false);
  MeshRenderer* masked = MakeShape("Masked", PrimitiveType::Cube, {-1.5f, -1.5f, 0}, BLUE);
  masked->GetGameObject()->SetLayer(HIDDEN_LAYER);
  MeshRenderer* disabled = MakeShape("Disabled", PrimitiveType::Cube, {1.5f, -1.5f, 0}, YELLOW);
  disabled->SetEnabled(false);
  // A renderer without a mesh filter has nothing to draw.
  GameObject::Create("No Filter")->AddComponent<MeshRenderer>();

  struct Spot {
    const char* name;
    Vector3 position;
    Color color;
  };
  // Positions, not renderers: one of them is destroyed on the way.
  const Spot spots[] = {{"visible", visible->GetTransform()->GetPosition(), RED},
                        {"inactive", inactive->GetTransform()->GetPosition(), GREEN},
                        {"masked", masked->GetTransform()->GetPosition(), BLUE},
                        {"disabled", disabled->GetTransform()->GetPosition(), YELLOW}};
  // The flags follow the order of `spots`. A shape that should be missing must leave the camera's
  // black background at its place, so each check also catches something drawn by mistake.
  const auto check = [&](const gfx::Image& frame, std::initializer_list<bool> drawn) {
    auto expected = drawn.begin();
    for (const Spot& s : spots) {
      const glm::ivec3 pixel = PixelAt(frame, camera->WorldToScreenPoint(s.position));
      EXPECT_TRUE(Near(pixel, *expected ? s.color : BLACK)) << s.name << " " << Show(pixel);
      ++expected;
    }
  };

  // Only the first cube passes all the conditions. The single instance also shows that the
  // renderer without a filter adds nothing to the count.
  check(Frames(), {true, false, false, false});
  EXPECT_EQ(Device().LastFrameStats().instances, 1);
  EXPECT_EQ(RenderSystem::Current().LastStats().cameras, 1);

  // Each of the three obstacles is lifted, so all four cubes must appear in the next frame without
  // being created again.
  inactive->GetGameObject()->SetActive(true);
  camera->cullingMask = 0xFFFFFFFFu;
  disabled->SetEnabled(true);
  check(Frames(), {true, true, true, true});
  EXPECT_EQ(Device().LastFrameStats().instances, 4);
  EXPECT_EQ(Device().LastFrameStats().drawCalls, 1) << "cubes differing only in colour are one instanced draw";

  // From here on `visible` must not be used. The check needs only the copied position, where black
  // should now show.
  Destroy(visible->GetGameObject());
  check(Frames(2), {false, true, true, true});
  EXPECT_EQ(RenderSystem::Current().Renderers().size(), 4u) << "three cubes and the renderer without a filter";
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderAndADepthOnlyCameraDrawsOnTop) {
  struct Case {
    const char* name;
    float overlayDepth;
    CameraClearFlags overlayClear;
    Color centre, corner;
  };
  // After the main camera, a depth-only overlay keeps the grey picture but forgets the sphere's
  // depth, so the blue cube shows through and the corner stays grey. Drawn before it, the overlay
  // is painted over by the main camera. A solid clear wipes the earlier picture too, so the corner
  // turns yellow.
  const Case cases[] = {
      {"depth-only camera after the main one", 1, CameraClearFlags::Depth, BLUE, GREY},
      {"depth-only camera before the main one", -1, CameraClearFlags::Depth, RED, GREY},
      {"solid camera after the main one", 1, CameraClearFlags::SolidColor, BLUE, YELLOW},
  };
  constexpr int OVERLAY_LAYER = 9;
  Camera* main = MakeCamera(GREY);
  // The main camera sees only layer 0, where the sphere is, and the overlay only layer 9, so
  // neither can draw the other's shape and the colour at the centre tells which one drew last.
  main->cullingMask = 1u << 0;
  Camera* overlay = MakeCamera(YELLOW);
  // MakeCamera tags each camera MainCamera; removing the tag here leaves just one camera with it.
  overlay->GetGameObject()->SetTag("Untagged");
  overlay->cullingMask = 1u << OVERLAY_LAYER;
  MakeShape("Big", PrimitiveType::Sphere, {0, 0, 0}, RED, 4);
  // Behind the sphere: only a cleared depth buffer lets it show.
  MeshRenderer* behind = MakeShape("Behind", PrimitiveType::Cube, {0, 0, 5}, BLUE, 1.5f);
  behind->GetGameObject()->SetLayer(OVERLAY_LAYER);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    overlay->depth = c.overlayDepth;
    overlay->clearFlags = c.overlayClear;
    const gfx::Image frame = Frames();
    // (270, 480) is the middle of the 540 x 960 view, where both shapes lie; (5, 5) is a corner
    // that neither reaches, so it shows the last colour clear.
    EXPECT_TRUE(Near(PixelAt(frame, 270, 480), c.centre)) << Show(PixelAt(frame, 270, 480));
    EXPECT_TRUE(Near(PixelAt(frame, 5, 5), c.corner)) << Show(PixelAt(frame, 5, 5));
    EXPECT_EQ(RenderSystem::Current().LastStats().cameras, 2);
  }
  overlay->SetEnabled(false);
  Frames();
  EXPECT_EQ(RenderSystem::Current().LastStats().cameras, 1) << "a disabled camera draws nothing";
}

TEST_F(RenderSystemTest, OverlaysDrawAfterTheCamerasInTheirOrderUntilRemoved) {
  MakeCamera(GREY);
  MakeShape("Cube", PrimitiveType::Cube, {0, 0, 0}, RED, 3);
  std::vector<std::string> calls;
  RenderSystem& system = RenderSystem::Current();
  // This one is registered first but has the highest order, so it proves sorting by order. The two
  // overlays with order 0 prove that equal orders keep the order of registration.
  const int late = system.AddOverlay([&](gfx::Device&) { calls.push_back("late"); }, 10);
  system.AddOverlay(
      [&](gfx::Device& device) {
        calls.push_back("panel");
        device.BeginUi({1080, 1920});
        gfx::UiDraw panel;
        // The 1080 x 1920 canvas maps onto 540 x 960 pixels, halving everything: the panel covers
        // x 220 to 320 and y 430 to 530. The sample at (270, 480) lies inside it, and (270, 400)
        // is 30 pixels outside but still on the cube.
        panel.rect = {440, 860, 200, 200};  // the middle of the canvas
        panel.color = {0, 1, 0, 1};
        device.DrawUi(panel);
      },
      0);
  system.AddOverlay([&](gfx::Device&) { calls.push_back("panel too"); }, 0);

  const gfx::Image frame = Frames();
  EXPECT_EQ(calls, (std::vector<std::string>{"panel", "panel too", "late"}));
  EXPECT_TRUE(Near(PixelAt(frame, 270, 480), GREEN)) << "the overlay covers the cube";
  EXPECT_TRUE(Near(PixelAt(frame, 270, 400), RED)) << "and only where it draws";

  calls.clear();
  // The number returned by AddOverlay is the handle for removal. The other two overlays must keep
  // their order.
  system.RemoveOverlay(late);
  Frames();
  EXPECT_EQ(calls, (std::vector<std::string>{"panel", "panel too"}));
}

TEST_F(RenderSystemTest, TheFirstEnabledLightLightsTheScene) {
  MakeCamera(BLACK);
  GameObject* ball = GameObject::Create("Ball");
  ball->GetTransform()->SetLocalScale(Vector3(4));
  ball->AddComponent<MeshFilter>()->mesh = PrimitiveType::Sphere;
  ball->AddComponent<MeshRenderer>();  // the default: lit white
  // Each call renders a new frame, so it reflects whatever was changed about the lights just
  // before.
  const auto centre = [&] { return PixelAt(Frames(), 270, 480); };
  // Taken before any light exists, as the baseline that the red light has to exceed.
  const glm::ivec3 ambientOnly = centre();

  const auto makeLight = [](const char* name, Color color) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform()->SetEulerAngles({20, 0, 0});  // shining into the screen, a little down
    Light* light = o->AddComponent<Light>();
    light->color = color;
    // Black ambient colours leave the directional light as the only source, so the red and blue
    // channels tell which light was used.
    light->ambientSkyColor = light->ambientGroundColor = BLACK;
    return light;
  };
  // The capture starts before the lights are made, so it covers the first frame with two of them.
  // Four frames then run with both enabled, and the message must still be counted once.
  platform::log::Capture log;
  Light* red = makeLight("Red Light", RED);
  makeLight("Blue Light", BLUE);
  glm::ivec3 lit = centre();
  EXPECT_GT(lit.x, 150) << Show(lit);
  EXPECT_LT(lit.z, 10) << "only the first light counts " << Show(lit);
  EXPECT_GT(lit.x, ambientOnly.x);
  Frames(3);
  EXPECT_EQ(log.Count("only \"Red Light\" lights the scene"), 1);

  // Disabling the first light must hand the scene to the second without recreating anything.
  red->SetEnabled(false);
  lit = centre();
  EXPECT_GT(lit.z, 150) << Show(lit);
  EXPECT_LT(lit.x, 10) << Show(lit);
  // The notice about the extra light is expected to be logged below Warning level.
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(RenderSystemTest, TexturesFollowTheMaterialsScaleAndOffset) {
  ContentFolder folder;
  WritePicture(folder, "Textures/Halves.png", TwoColourPicture(8, 2, {255, 0, 0, 255}, {0, 0, 255, 255}));
  MakeCamera(BLACK);
  MeshRenderer* quad = MakeShape("Quad", PrimitiveType::Quad, {0, 0, 0}, Color::White(), 4);
  Material* m = quad->GetMaterial();
  // Resource names are relative to the content folder's resources directory, where WritePicture
  // puts its files.
  m->texture = "Textures/Halves.png";

  struct Case {
    const char* name;
    Vector4 st;
    Color left, right;
  };
  // The first two numbers scale the texture coordinate and the last two shift it. The samples sit
  // near u = 0.26 and 0.74. Shifted by half they become 0.76 and 1.24, which wraps to 0.24;
  // mirrored, 1 - u swaps them; scaled by half they become 0.13 and 0.37, both in the red half.
  const Case cases[] = {
      {"as is", {1, 1, 0, 0}, RED, BLUE},
      {"offset by half, repeating", {1, 1, 0.5f, 0}, BLUE, RED},
      {"mirrored", {-1, 1, 1, 0}, BLUE, RED},
      {"stretched left half", {0.5f, 1, 0, 0}, RED, RED},
  };
  // The quad is about 330 pixels wide: sample a quarter of it each side of the middle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m->textureST = c.st;
    const gfx::Image frame = Frames();
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 80, 480), c.left)) << Show(PixelAt(frame, 270 - 80, 480));
    EXPECT_TRUE(Near(PixelAt(frame, 270 + 80, 480), c.right)) << Show(PixelAt(frame, 270 + 80, 480));
  }
}

TEST_F(RenderSystemTest, ATextureThatCannotBeUsedDrawsWhiteAndIsReportedOnce) {
  ContentFolder folder;
  folder.Write("resources/Textures/Notes.png", "these are not pixels");
  MakeCamera(BLACK);
  MeshRenderer* quad = MakeShape("Quad", PrimitiveType::Quad, {0, 0, 0}, Color::White(), 4);
  // Four different ways to fail: a path leaving the content folder, an absolute path, a file that
  // does not exist, and one that exists but does not decode as a picture.
  const char* paths[] = {"../outside.png", "/etc/hostname", "Textures/Missing.png", "Textures/Notes.png"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    quad->GetMaterial()->texture = path;
    // A new capture for each path limits the count to that path's messages, and three frames give
    // a repeated report the chance to show up.
    platform::log::Capture log;
    const gfx::Image frame = Frames(3);
    EXPECT_TRUE(Near(PixelAt(frame, 270, 480), Color::White()));
    const auto lines = log.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(lines.size(), 1u) << "said once, not every frame";
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
}

TEST_F(RenderSystemTest, SpritesAreSizedByPixelsPerUnitFlipAndSortByOrder) {
  ContentFolder folder;
  WritePicture(folder, "Sprites/Halves.png", TwoColourPicture(64, 32, {255, 0, 0, 255}, {0, 0, 255, 255}));
  WritePicture(folder, "Sprites/Green.png", TwoColourPicture(8, 8, {0, 255, 0, 255}, {0, 255, 0, 255}));
  MakeCamera(BLACK, true);  // orthographic, 5 units half height: 96 pixels per unit
  GameObject* o = GameObject::Create("Sprite");
  auto* sprite = o->AddComponent<SpriteRenderer>();
  sprite->sprite = "Sprites/Halves.png";
  sprite->pixelsPerUnit = 32;  // 2 x 1 units: 192 x 96 pixels

  struct Case {
    bool flipX;
    Color left, right;
  };
  // The sprite is centred on (270, 480) with a half width of 96 and a half height of 48 pixels.
  // Samples 92 and 100 to the left, and 44 and 52 upwards, therefore lie 4 pixels on either side
  // of an edge. Flipping swaps the colours but must not move the edges.
  for (const Case& c : {Case{false, RED, BLUE}, Case{true, BLUE, RED}}) {
    SCOPED_TRACE(c.flipX ? "flipped" : "as is");
    sprite->flipX = c.flipX;
    const gfx::Image frame = Frames();
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 48, 480), c.left));
    EXPECT_TRUE(Near(PixelAt(frame, 270 + 48, 480), c.right));
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 92, 480), c.left)) << "inside the left edge";
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 100, 480), BLACK)) << "outside the left edge";
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 48, 480 + 44), c.left)) << "inside the top edge";
    EXPECT_TRUE(Near(PixelAt(frame, 270 - 48, 480 + 52), BLACK)) << "outside the top edge";
  }

  // Two sprites in one plane: the higher sorting order is in front, whatever was made first.
  auto* green = GameObject::Create("Green")->AddComponent<SpriteRenderer>();
  green->sprite = "Sprites/Green.png";
  // 8 / 4 = 2 units square, so the green sprite also covers the sample 48 pixels left of the
  // middle, where the other sprite is red.
  green->pixelsPerUnit = 4;
  sprite->flipX = false;
  // Only the sorting order changes between the two frames; creation order and positions stay the
  // same, so they cannot explain the change of colour.
  for (int greenOrder : {1, -1}) {
    green->sortingOrder = greenOrder;
    const glm::ivec3 pixel = PixelAt(Frames(), 270 - 48, 480);
    EXPECT_TRUE(Near(pixel, greenOrder > 0 ? GREEN : RED)) << greenOrder << " " << Show(pixel);
  }
}

TEST_F(RenderSystemTest, MeshesOutsideTheViewAreNotSentToTheDevice) {
  struct Case {
    const char* name;
    PrimitiveType type;
    Vector3 position;
    float scale;
    bool drawn;
  };
  // At the plane z = 0 the view reaches about 5.8 units up and down and 3.2 to each side. The
  // sphere centred at x = 6 is therefore outside by its centre, but its scale of 8 brings its edge
  // into view. This row catches culling by centre point alone.
  const Case cases[] = {
      {"in the middle", PrimitiveType::Cube, {0, 0, 0}, 1, true},
      {"far to the right", PrimitiveType::Cube, {40, 0, 0}, 1, false},
      {"behind the camera", PrimitiveType::Sphere, {0, 0, -12}, 1, false},
      {"beyond the far plane", PrimitiveType::Sphere, {0, 0, 1200}, 1, false},
      {"centre outside, edge inside", PrimitiveType::Sphere, {6, 0, 0}, 8, true},
      {"a plane reaching in from below", PrimitiveType::Plane, {0, -9, 0}, 1, true},
  };
  MakeCamera(BLACK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshRenderer* r = MakeShape(c.name, c.type, c.position, RED, c.scale);
    Frames();
    // Only one shape exists per frame, so it must be counted exactly once, either as an instance
    // or as culled.
    EXPECT_EQ(Device().LastFrameStats().instances, c.drawn ? 1 : 0);
    EXPECT_EQ(RenderSystem::Current().LastStats().meshesCulled, c.drawn ? 0 : 1);
    // The shape has to be gone before the next case renders, or the next frame would count two.
    DestroyImmediate(r->GetGameObject());
  }
}

TEST_F(RenderSystemTest, RoundShapesDrawnSmallUseFewerSegments) {
  Camera* camera = MakeCamera(BLACK);
  Frames();
  const Matrix4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  // The context is built by hand so that the test can ask for a mesh at a chosen pixel size; 960
  // is the height of the view.
  RenderContext context(RenderSystem::Current(), Device(), *camera, viewProjection, 960);
  for (PrimitiveType round : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Torus}) {
    // The second argument is the size on screen in pixels. The three sizes must fall into three
    // different levels of detail.
    const gfx::MeshHandle big = context.Primitive(round, 400), middle = context.Primitive(round, 100),
                          small = context.Primitive(round, 20);
    EXPECT_EQ(big, Device().PrimitiveMesh(ToShape(round))) << "full detail is the device's own shape";
    EXPECT_NE(middle, big);
    EXPECT_NE(small, middle);
    // 30 pixels falls into the same level as 20, so the same handle must come back instead of a
    // second mesh.
    EXPECT_EQ(context.Primitive(round, 30), small) << "made once per level";
  }
  EXPECT_EQ(context.Primitive(PrimitiveType::Cube, 20), context.Primitive(PrimitiveType::Cube, 400))
      << "flat shapes have one level";
  // A sphere of radius 1 ten units in front of a 60-degree camera: about 166 pixels across.
  EXPECT_NEAR(context.ScreenDiameter({0, 0, 0}, 1), 2 * 83.1f * 10 / 9, 2.0f);
  // The size is taken at the sphere's near side: 10 units away with radius 1 divides by 9, giving
  // about 185 pixels above rather than 166. Here the centre is 0.5 units from the camera, less
  // than the radius, so there is no near side in front to divide by, and the huge result selects
  // full detail.
  EXPECT_GT(context.ScreenDiameter({0, 0, -9.5f}, 1), 1e8f) << "the camera inside it";
}

TEST_F(RenderSystemTest, ScreenFollowsTheDevicesView) {
  // A deliberately wrong size, so the test passes only if rendering a frame overwrites it with the
  // device's view.
  Screen::SetSize(100, 100);
  Frames();
  EXPECT_EQ(Screen::Width(), 540);
  EXPECT_EQ(Screen::Height(), 960);
}

// Camera, light, a lit shape, a text and a burst: the state they reach must
// not depend on whether anything is drawn.
std::vector<Vector3> RunStage(int frames) {
  // Objects go into whichever world is current, so the same stage can be built in a headless world
  // and in one with a device.
  MakeCamera(GREY);
  GameObject::Create("Light")->AddComponent<Light>();
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<MeshFilter>();
  box->AddComponent<MeshRenderer>();
  auto* text = GameObject::Create("Text")->AddComponent<TextMesh>();
  text->text = "Score 10";
  auto* burst = GameObject::Create("Burst")->AddComponent<ParticleBurst>();
  burst->shape = ParticleShape::Explosion;
  // 25 frames last 0.5 s, so this burst fires a second time during the run and the repeat is
  // compared as well.
  burst->repeatInterval = 0.3f;
  auto* sparks = GameObject::Create("Sparks")->AddComponent<ParticleBurst>();
  sparks->shape = ParticleShape::Sparkle;
  World::Current().Run(frames, 0.02);
  std::vector<Vector3> state;
  for (ParticleBurst* b : {burst, sparks})
    for (const auto& p : b->Particles()) state.push_back(p.position);
  // The text size comes last because the test reads it with back().
  state.push_back(Vector3(text->GetLocalSize(), 0));
  return state;
}

TEST_F(RenderSystemTest, AHeadlessWorldKeepsTheSameStateWithoutDrawing) {
  platform::log::Capture log;
  std::vector<Vector3> headless;
  {
    // While this world lives it is the current one, with a render system of its own that has no
    // device. The block has to end before the second run, so that the fixture's world with its
    // device is current again.
    World alone(WorldOptions{true, 21});
    headless = RunStage(25);
    EXPECT_EQ(RenderSystem::Current().GetDevice(), nullptr);
    EXPECT_EQ(RenderSystem::Current().LastStats().cameras, 0);
    // The box, the text and the two bursts register as renderers even though nothing draws them.
    EXPECT_EQ(RenderSystem::Current().Renderers().size(), 4u);
  }
  // The fixture's world was seeded with 7, so the generator is set to the headless world's seed.
  // Otherwise the particles would differ for a reason unrelated to drawing.
  Random::InitState(21);
  const std::vector<Vector3> drawn = RunStage(25);
  EXPECT_GT(Device().LastFrameStats().instances, 50) << "the device world really drew";
  // The comparison is exact: a single random number drawn by the rendering path, or a position it
  // changed, would show here.
  EXPECT_EQ(headless, drawn);
  EXPECT_GT(headless.back().x, 0.0f) << "text is measured without a device";
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(RenderSystemTest, ACameraDrawsAndClearsOnlyItsViewRectangle) {
  // A full camera behind clears grey; the main camera covers the top three
  // quarters, clears red and shows a blue sphere at its centre.
  Camera* behind = MakeCamera(GREY);
  behind->GetGameObject()->SetTag("Untagged");
  behind->depth = -1;
  // With an empty mask this camera draws no shapes and only supplies the grey clear, which stays
  // visible wherever the main camera does not paint.
  behind->cullingMask = 0;
  Camera* main = MakeCamera(RED);
  // The rectangle is x, y, width and height as fractions of the view, measured from the bottom
  // left: it spans y from 0.25 * 960 = 240 up to 960. The sample at y = 100 is below it and the
  // one at y = 900 inside.
  main->rect = {0, 0.25f, 1, 0.75f};
  MakeShape("Ball", PrimitiveType::Sphere, {0, 0, 0}, BLUE, 1);
  const gfx::Image frame = Frames();
  EXPECT_TRUE(Near(PixelAt(frame, 270, 100), GREY)) << "below the rectangle: " << Show(PixelAt(frame, 270, 100));
  EXPECT_TRUE(Near(PixelAt(frame, 5, 900), RED)) << "inside, away from the ball: " << Show(PixelAt(frame, 5, 900));
  // The mapping must include the rectangle's offset: the camera's axis lands at 240 + 360 = 600,
  // not at the window's middle of 480. Sampling the ball at the returned point ties this mapping
  // to what is really drawn.
  Vector3 centre = main->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.y, 240 + 720 * 0.5f, 1.0f) << "the rectangle's centre";
  EXPECT_TRUE(Near(PixelAt(frame, centre), BLUE)) << "the ball where the camera maps it: " << Show(PixelAt(frame, centre));
}

}  // namespace
}  // namespace rendertest
