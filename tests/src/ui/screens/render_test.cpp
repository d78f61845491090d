// The packaged screens drawn on a real offscreen device, checked by the
// colours of a few pixels where the art direction puts things. With
// DW_SCREENSHOT_DIR set, each picture is also written there as a PNG.

#include <cstdlib>

#include "engine/gfx/gfx.h"
#include "engine/render/render.h"
#include "platform/console/console.h"
#include "platform/fs/fs.h"
#include "src/ui/screens/screen_support.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// One device serves the whole suite, while the world, the UI manager and the camera are made anew
// for each test. A test pushes a screen, steps frames until its entrance has settled, takes a
// picture with Shoot and compares points (At with Near) or areas (CountNear) of it with hex
// colours.
class ScreensOnDevice : public ScreensTest {
 protected:
  static void SetUpTestSuite() {
    engine::gfx::DeviceSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    // release() hands the device to the plain static pointer, so TearDownTestSuite has to delete
    // it. A null result is reported by the ASSERT in SetUp.
    device_ = engine::gfx::Device::Create(settings).release();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    ScreensTest::SetUp();
    ASSERT_NE(device_, nullptr) << "no offscreen GL context";
    engine::RenderSystem::Current().SetDevice(device_);
    engine::GameObject* camera = engine::GameObject::Create("Camera");
    camera->GetTransform()->SetPosition({0, 0, -10});
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>()->backgroundColor = SCENE;
  }
  void TearDown() override {
    // The device outlives the world of a single test, so it is taken off the render system here,
    // before the fixture's destructor destroys that world.
    engine::RenderSystem::Current().SetDevice(nullptr);
    ScreensTest::TearDown();
  }

  // Steps one frame first, so the picture holds what the test has just changed; a call therefore
  // also moves the world on. The name matters only for the PNG, where two equal names would
  // overwrite each other.
  engine::gfx::Image Shoot(const std::string& name) {
    Frames(1);
    engine::gfx::Image frame = device_->ReadPixels();
    if (const char* dir = std::getenv("DW_SCREENSHOT_DIR")) engine::gfx::WritePng(frame, std::string(dir) + "/" + name + ".png");
    return frame;
  }
  // The pixel at a view point (origin bottom left).
  static glm::ivec3 At(const engine::gfx::Image& frame, engine::Vector2 p) {
    // View points count y from the bottom, picture rows from the top: in a frame 960 rows high, y
    // 80 is row 960 - 1 - 80 = 879. The fraction of a coordinate is dropped.
    return glm::ivec3(frame.At(int(p.x), frame.height - 1 - int(p.y)));
  }
  // Compares red, green and blue one by one, limits included. For #F6B93B (246, 185, 59) and a
  // tolerance of 10, a green of 175 passes and 174 fails. The result also converts to bool, which
  // the pixel count in the console test uses.
  static ::testing::AssertionResult Near(glm::ivec3 got, const char* hex, int tolerance = 10) {
    const engine::Color want = Hex(hex);
    // Hex divides by 255 and this multiplies back, which can land just below a whole number.
    // Rounding comes before the integer conversion, which would otherwise cut such a value down by
    // one.
    const glm::ivec3 w(glm::round(engine::Vector3(want.r, want.g, want.b) * 255.0f));
    if (glm::all(glm::lessThanEqual(glm::abs(got - w), glm::ivec3(tolerance)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.x << ", " << got.y << ", " << got.z << ") is not " << hex;
  }
  // Expects "#RRGGBB" and checks nothing: the first character is skipped unread. "#4CAF7D" gives
  // 76, 175 and 125, each divided by 255.
  static engine::Color Hex(const char* hex) {
    unsigned v = std::strtoul(hex + 1, nullptr, 16);
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f};
  }
  static engine::Vector2 CentreOf(const engine::Component* c) {
    return Centre(c->GetGameObject()->GetComponent<engine::RectTransform>()->GetScreenRect());
  }

  // In bytes this is (140, 191, 217), or #8CBFD9, the colour the game view test looks for where no
  // UI covers the scene.
  static constexpr engine::Color SCENE{0.55f, 0.75f, 0.85f, 1.0f};
  static inline engine::gfx::Device* device_ = nullptr;
};

TEST_F(ScreensOnDevice, GameViewShowsTheTitlePlateTheIntroDialogInTheLevelColourAndTheScore) {
  ASSERT_TRUE(LoadLanguage("EN"));
  content.Write("scenes/BallDrop_1.json", TapGame::LevelScene("SCORE", 10, 2));
  app->GenerateLevelList({"BallDrop_1"});
  auto* view = PushAs<GameView>("UI/Views/Game");
  ASSERT_NE(view, nullptr);
  view->Begin();
  // The score is given only after the view reports RUN. Should that state not come within
  // StepUntil's frame limit, the test stops here.
  ASSERT_TRUE(StepUntil([&] { return view->GetState() == GameView::State::RUN; }));
  view->OnScore(3);
  Frames(40);  // the dialog slides in
  const engine::gfx::Image frame = Shoot("game");
  EXPECT_EQ(view->levelTitle->text, "Level 1");
  EXPECT_EQ(view->dialogContent->text, "Fruit Fusion");
  EXPECT_EQ(view->l_score->text, "3/10");
  // The cover takes the game's colour (id 2: the third level colour).
  const engine::Vector2 cover = CentreOf(view->imgCoverTop.Get()) + engine::Vector2(150, -40);
  EXPECT_TRUE(Near(At(frame, cover), "#3E9D6C"));
  // A point 95 left of the title's centre and 18 above it tests the plate and not the letters.
  EXPECT_TRUE(Near(At(frame, CentreOf(view->levelTitle.Get()) + engine::Vector2(-95, 18)), "#F6B93B"));
  EXPECT_TRUE(Near(At(frame, {270, 80}), "#8CBFD9")) << "the level shows through below the UI";
}

TEST_F(ScreensOnDevice, ResultScreenShowsItsPanelOverAVeilAndTheRedNextButton) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* result = PushAs<ResultView>("UI/Views/Result");
  ASSERT_NE(result, nullptr);
  result->ShowEndText("END_BALLDROP_1");
  result->ShowPercent(32);
  result->EnableNextButton();
  Frames(60);
  const engine::gfx::Image frame = Shoot("result");
  const engine::Vector2 next = Centre(result->GetNextButtonScreenRect());
  EXPECT_TRUE(Near(At(frame, next + engine::Vector2(-100, 0)), "#E84A3C"));
  // The view's origin is at the bottom left, so y is the button's lower edge and a positive value
  // keeps that edge above the view's bottom.
  EXPECT_TRUE(result->GetNextButtonScreenRect().y > 0) << "the button sits inside the view";
  // The panel's face is cream; the veil darkens the scene beside it.
  EXPECT_TRUE(Near(At(frame, CentreOf(result->l_smarter.Get()) + engine::Vector2(0, 60)), "#FFF4E0"));
  const glm::ivec3 veiled = At(frame, {8, 8});
  // The bare scene colour sums to 140 + 191 + 217 = 548. Staying under 330 means the veil took
  // away about two fifths of the light or more.
  EXPECT_LT(veiled.x + veiled.y + veiled.z, 3 * 110) << "the veil dims what is behind";
}

TEST_F(ScreensOnDevice, SplashShowsTheDonutLogoOnCream) {
  auto* splash = PushAs<SplashView>("UI/Views/Splash", UILayer::OVERLAY);
  ASSERT_NE(splash, nullptr);
  const engine::gfx::Image frame = Shoot("splash");
  EXPECT_TRUE(Near(At(frame, {20, 20}), "#FFF4E0"));
  const engine::Vector2 logo = Centre(splash->logo->GetComponent<engine::RectTransform>()->GetScreenRect());
  // The hole has the same cream as the corner checked above, so a logo drawn as a filled disc
  // would fail here.
  EXPECT_TRUE(Near(At(frame, logo), "#FFF4E0")) << "the donut's hole";
  EXPECT_TRUE(Near(At(frame, logo + engine::Vector2(0, -120)), "#D9893D")) << "the dough below the frosting";
}

TEST_F(ScreensOnDevice, DebugViewDrawsTheConsoleLogInItsColours) {
  app->EnableDebugMode();
  platform::console::Console& console = app->GetTerminal()->GetConsole();
  // Both lines are printed before the view exists, so it has to draw what the console already
  // holds.
  console.Print("hello from the console");
  console.Error("something failed");
  auto* debug = PushAs<DebugView>("UI/Views/Debug");
  ASSERT_NE(debug, nullptr);
  debug->ToggleConsole();
  Frames(30);
  const engine::gfx::Image frame = Shoot("debug");
  // Where the letters fall is not fixed, so the test counts matching pixels in the whole text box
  // instead of probing one point. The wide tolerance of 40 lets in blended letter edges.
  int errorInk = 0;
  // The colour is asked of the console, so the test follows a change there. The "#" is needed
  // because Hex skips the first character.
  const std::string hex = "#" + platform::console::ColorHex(platform::console::LogKind::Error);
  const engine::Rect box = debug->logText->GetRectTransform()->GetScreenRect();
  for (float y = box.y; y < box.y + box.height; y += 1)
    for (float x = box.x; x < box.x + box.width; x += 1)
      if (Near(At(frame, {x, y}), hex.c_str(), 40)) ++errorInk;
  EXPECT_GT(errorInk, 20) << "the error line is drawn in the console's error colour";
}

// How many pixels of a rectangle are within tolerance of a colour.
int CountNear(const engine::gfx::Image& frame, const engine::Rect& box, const char* hex, int tolerance) {
  // Reads the same "#RRGGBB" form as Hex, but straight into whole numbers, so no rounding is
  // needed.
  const unsigned v = std::strtoul(hex + 1, nullptr, 16);
  const glm::ivec3 want((v >> 16) & 255, (v >> 8) & 255, v & 255);
  int count = 0;
  // The lower bounds are included and the upper ones left out. A box at x 12.6 with width 100
  // covers columns 12 to 111. Nothing here clips the box to the frame, so it has to lie inside the
  // picture.
  for (int y = int(box.y); y < int(box.y + box.height); ++y)
    for (int x = int(box.x); x < int(box.x + box.width); ++x) {
      const glm::ivec3 got(frame.At(x, frame.height - 1 - y));
      if (glm::all(glm::lessThanEqual(glm::abs(got - want), glm::ivec3(tolerance)))) ++count;
    }
  return count;
}

TEST_F(ScreensOnDevice, SettingsScreenShowsItsSwitchesTheBadgeAndTheVersion) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* settings = PushAs<SettingView>("UI/Views/Setting");
  ASSERT_NE(settings, nullptr);
  // The effects switch off, the music switch on.
  settings->sfxButton->sprite = settings->sprites[SettingView::DEACTIVE];
  Frames(30);
  const engine::gfx::Image frame = Shoot("settings");
  const engine::Rect music = screens::ScreenRectOf(settings->musicButton->GetGameObject());
  const engine::Rect sfx = screens::ScreenRectOf(settings->sfxButton->GetGameObject());
  // The on colour is looked for at 20% of the width and the off colour at 80%: for a switch 100
  // wide at x 300, those are x 320 and x 380.
  EXPECT_TRUE(Near(At(frame, {music.x + music.width * 0.2f, music.y + music.height * 0.5f}), "#4CAF7D")) << "music is on";
  EXPECT_TRUE(Near(At(frame, {sfx.x + sfx.width * 0.8f, sfx.y + sfx.height * 0.5f}), "#C9B99A")) << "effects are off";
  EXPECT_TRUE(Near(At(frame, CentreOf(settings->versionInfo.Get()) + engine::Vector2(0, 40)), "#FFF4E0"));
  EXPECT_GT(CountNear(frame, settings->versionInfo->GetRectTransform()->GetScreenRect(), "#7A4A2A", 40), 20)
      << "the version is written";
  // The badge is the English one: its pink pill with white letters.
  const engine::Rect badge = screens::ScreenRectOf(settings->languageImage->GetGameObject());
  EXPECT_GT(CountNear(frame, badge, "#FFFFFF", 30), 50);
}

TEST_F(ScreensOnDevice, LanguageListWritesEveryLanguageInItsOwnScript) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* list = PushAs<LanguagesView>("UI/Views/LanguagesView");
  ASSERT_NE(list, nullptr);
  Frames(30);
  const engine::gfx::Image frame = Shoot("languages");
  ASSERT_EQ(list->Buttons().size(), LANGUAGE_CODES.size());
  for (const engine::Ref<CustomizeButton>& button : list->Buttons()) {
    // Each button's object is named after its language code, which tells the current language's
    // red button from the blue ones.
    const std::string code = button->GetGameObject()->GetName();
    SCOPED_TRACE(code);
    const engine::Rect box = screens::ScreenRectOf(button->GetGameObject());
    EXPECT_TRUE(Near(At(frame, {box.x + 12, box.y + box.height * 0.5f}), code == "EN" ? "#E84A3C" : "#5B6ABF"));
    // White ink of the name: a missing glyph draws a hollow box or nothing,
    // far less ink than a name in its script.
    EXPECT_GT(CountNear(frame, box, "#FFFFFF", 40), 150);
  }
}

TEST_F(ScreensOnDevice, RatingScreenShowsItsStarsAndTheRateButtonOverTheResult) {
  ASSERT_TRUE(LoadLanguage("EN"));
  ASSERT_NE(PushAs<ResultView>("UI/Views/Result"), nullptr);
  auto* rate = PushAs<RateView>("UI/Views/Rate", UILayer::OVERLAY);
  ASSERT_NE(rate, nullptr);
  Frames(30);
  const engine::gfx::Image frame = Shoot("rating");
  // The paths start at the view's own root and have to match the object names in the prefab. A
  // part that is not found stops the test at the ASSERT below.
  engine::Transform* stars = rate->GetTransform()->Find("Safe/Panel/Stars");
  engine::Transform* button = rate->GetTransform()->Find("Safe/Panel/RateButton");
  ASSERT_TRUE(stars && button);
  EXPECT_GT(CountNear(frame, screens::ScreenRectOf(stars->GetGameObject()), "#F6B93B", 30), 500) << "five honey stars";
  const engine::Rect rateBox = screens::ScreenRectOf(button->GetGameObject());
  EXPECT_TRUE(Near(At(frame, {rateBox.x + 20, rateBox.y + rateBox.height * 0.5f}), "#E84A3C"));
  const engine::Rect later = rate->GetCloseButtonScreenRect();
  EXPECT_TRUE(Near(At(frame, {later.x + 20, later.y + later.height * 0.5f}), "#5B6ABF"));
}

TEST_F(ScreensOnDevice, TheFocusRingIsDrawnAroundTheFocusedButtonUntilTheMouseMoves) {
  ASSERT_TRUE(LoadLanguage("EN"));
  ASSERT_NE(PushAs<SettingView>("UI/Views/Setting"), nullptr);
  engine::InputSystem& input = engine::InputSystem::Current();
  // One press takes two frames, one with the key down and one with it up, so that the next Tab
  // counts as a new press.
  auto key = [&](engine::KeyCode k) {
    input.InjectKey(k, true);
    Frames(1);
    input.InjectKey(k, false);
    Frames(1);
  };
  // The focus is looked at before each press, so the loop stops on the language button without
  // moving past it. Twelve presses are the limit.
  for (int i = 0; i < 12; ++i) {
    const engine::Selectable* focused = engine::UISystem::Current().KeyFocus();
    if (focused && focused->GetGameObject()->GetName() == "LanguageButton") break;
    key(engine::KeyCode::Tab);
  }
  Frames(20);
  const std::optional<engine::Rect> ring = engine::UISystem::Current().FocusRingRect();
  ASSERT_TRUE(ring);
  const engine::gfx::Image frame = Shoot("focus-ring");
  // The band runs just outside the ring's rectangle, above and below it.
  const engine::Vector2 top{ring->x + ring->width * 0.5f, ring->y + ring->height + 2};
  // Both points are in the third pixel row outside the rectangle. With y 100 and height 50 the
  // ring holds rows 100 to 149, so top is row 152 and bottom is row 97.
  const engine::Vector2 bottom{ring->x + ring->width * 0.5f, ring->y - 3};
  EXPECT_TRUE(Near(At(frame, top), "#FFD600", 24)) << "above the language button";
  EXPECT_TRUE(Near(At(frame, bottom), "#FFD600", 24)) << "below the language button";

  input.InjectPointerMove(engine::PointerId::MOUSE_LEFT, {10, 10});
  Frames(2);
  const engine::gfx::Image after = Shoot("focus-ring-hidden");
  // This is the same point that was yellow in the first picture, so only the pointer move can
  // explain the change.
  EXPECT_FALSE(Near(At(after, top), "#FFD600", 24)) << "the mouse hides the ring";
}

}  // namespace
}  // namespace screenstest

namespace screenstest {
namespace {

// The comfort options are the process's: a test that sets them puts them back.
struct ResetComfortAtEnd {
  // A destructor also runs when a failed ASSERT returns early from the test, so the next test does
  // not inherit the options.
  ~ResetComfortAtEnd() { Comfort::Reset(); }
};

TEST_F(ScreensOnDevice, ComfortScreenShowsItsSwitchesTheDelayAndTheCalibrationPad) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* comfort = PushAs<ComfortView>("UI/Views/Comfort");
  ASSERT_NE(comfort, nullptr);
  // Reduced motion on, the others off.
  comfort->reducedMotionSwitch->sprite = comfort->sprites[ComfortView::ACTIVE];
  Frames(30);
  const engine::gfx::Image frame = Shoot("comfort");
  const engine::Rect motion = screens::ScreenRectOf(comfort->reducedMotionSwitch->GetGameObject());
  const engine::Rect text = screens::ScreenRectOf(comfort->largerTextsSwitch->GetGameObject());
  EXPECT_TRUE(Near(At(frame, {motion.x + motion.width * 0.2f, motion.y + motion.height * 0.5f}), "#4CAF7D")) << "on";
  EXPECT_TRUE(Near(At(frame, {text.x + text.width * 0.8f, text.y + text.height * 0.5f}), "#C9B99A")) << "off";
  const engine::Rect pad = screens::ScreenRectOf(comfort->padLabel->GetGameObject()->GetTransform()->GetParent()->GetGameObject());
  // The fill has to cover more than 30% of the pad's box, for example over 6000 pixels of a pad
  // 200 by 100. The label's letters and the corners may take the rest.
  EXPECT_GT(CountNear(frame, pad, "#5B6ABF", 12), int(pad.width * pad.height * 0.3f)) << "the pad is drawn";
  EXPECT_GT(CountNear(frame, pad, "#FFFFFF", 40), 50) << "its label is written";
  EXPECT_GT(CountNear(frame, comfort->delayInfo->GetRectTransform()->GetScreenRect(), "#3A2418", 40), 50)
      << "the delay is written";
}

TEST_F(ScreensOnDevice, ColourBlindPaletteDrawsTheSwappedColourOfAMaterial) {
  const ResetComfortAtEnd reset;
  engine::GameObject* quad = engine::GameObject::Create("Icing");
  quad->GetTransform()->SetLocalScale({30, 30, 1});
  quad->AddComponent<engine::MeshFilter>()->mesh = engine::PrimitiveType::Cube;
  auto* material = engine::Resources::Load<engine::Material>("DonutColorGame/Materials/IcingStrawberry");
  ASSERT_NE(material, nullptr);
  // The shader is changed on a clone, which leaves the loaded material as it was for the
  // comparison at the end. The renderer gets a plain pointer, so this unique_ptr has to stay alive
  // while frames are drawn.
  std::unique_ptr<engine::Material> unlit = material->Clone();
  unlit->shader = engine::MaterialShader::Unlit;  // so the pixel is the colour itself
  quad->AddComponent<engine::MeshRenderer>()->SetMaterial(unlit.get());
  const engine::Vector2 centre(engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f);
  EXPECT_TRUE(Near(At(Shoot("palette-off"), centre), "#F27BA0"));
  ComfortSetting colorBlind;
  colorBlind.colorBlind = true;
  Comfort::Apply(colorBlind);
  Frames(1);
  EXPECT_TRUE(Near(At(Shoot("palette-on"), centre), "#CC79A7"));
  // The palette swaps the colour while drawing. If it were written into the material, switching
  // the option off could not bring the old colour back.
  EXPECT_EQ(unlit->color.ToHex(), material->color.ToHex()) << "the material keeps its colour";
}

TEST_F(ScreensOnDevice, ColourBlindPaletteRecoloursADonutLevel) {
  const ResetComfortAtEnd reset;
  // The camera made in SetUp would otherwise take part in the level's picture with its own
  // background colour.
  for (engine::Camera* camera : engine::FindObjectsOfType<engine::Camera>()) engine::Destroy(camera->GetGameObject());
  engine::Instantiate(engine::Resources::LoadPrefab("Audio/SoundSystem"));  // every level plays through it
  // The fixture's asset root leaves out the packaged scenes, so the level is read from the
  // platform's assets folder and copied in under the same name before it is loaded.
  const std::optional<std::string> scene = platform::fs::ReadFile(platform::fs::AssetsPath() + "/scenes/DonutColor_3.json");
  ASSERT_TRUE(scene) << "the packaged level cannot be read";
  content.Write("scenes/DonutColor_3.json", *scene);
  Frames(1);
  ASSERT_NE(engine::SceneManager::LoadScene("DonutColor_3", engine::LoadSceneMode::Additive), nullptr);
  Frames(30);
  const engine::gfx::Image before = Shoot("donut-palette-off");
  ComfortSetting colorBlind;
  colorBlind.colorBlind = true;
  Comfort::Apply(colorBlind);
  Frames(1);
  const engine::gfx::Image after = Shoot("donut-palette-on");
  // A pixel counts once if at least one of its channels moved by more than 12. The pictures are
  // two frames apart, which leaves little time for motion to add to the count.
  int changed = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      if (glm::any(glm::greaterThan(glm::abs(glm::ivec3(before.At(x, y)) - glm::ivec3(after.At(x, y))), glm::ivec3(12))))
        ++changed;
  // The icings (thin rings) are recoloured; the counter, the wall and the plates are not.
  EXPECT_GT(changed, before.width * before.height / 500) << "the donuts change colour";
  // For a picture of 540 by 960, which has 518400 pixels, more than 1036 and fewer than 172800
  // have to change.
  EXPECT_LT(changed, before.width * before.height / 3) << "only the colours that carry meaning change";
}

}  // namespace
}  // namespace screenstest
