// The comfort screen: opened from the settings screen, its switches stored
// and applied at once, the calibration turning taps into a stored delay,
// Escape going back; and what reduced motion and larger texts do to screens.

#include <nlohmann/json.hpp>

#include "engine/render/render.h"
#include "engine/ui/ui_internal.h"
#include "src/audio/audio.h"
#include "src/core/utils/offline_data.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// Runs the comfort screen in a live world and checks that a choice reaches the current setting,
// the stored JSON and the engine's motion, text and colour state. SetUp() brings up the sound
// system first, because the tests also set comfort options through it. Input goes in as taps at a
// control's centre or as injected keys, and its effect is read some frames later. Tests that loop
// over views close each one and wait until it is gone, so the next row finds only its own.
class ComfortScreen : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    engine::Instantiate(engine::Resources::LoadPrefab("Audio/SoundSystem"));
    Frames(1);
    ASSERT_NE(SoundSystem::Instance(), nullptr);
    ASSERT_TRUE(LoadLanguage("EN"));
  }

  // The component's object must have a RectTransform; there is no null check.
  static engine::Vector2 CentreOf(const engine::Component* c) {
    return Centre(c->GetGameObject()->GetComponent<engine::RectTransform>()->GetScreenRect());
  }

  // Reads the store afresh, not the setting in memory. Parsing is told not to throw: missing or
  // broken text gives a value that is no object, and the result is then a default ComfortSetting.
  static ComfortSetting Stored() {
    const auto j = nlohmann::ordered_json::parse(OfflineData::GetString(SoundSystem::SETTING_KEY), nullptr, false);
    ComfortSetting stored;
    std::string error;
    if (j.is_object() && j.contains("comfort")) {
      EXPECT_TRUE(ComfortSetting::FromJson(j["comfort"], stored, error)) << error;
    }
    return stored;
  }

  // Null when no comfort view exists, which the tests use as the sign that closing has finished.
  ComfortView* TopComfortView() {
    ComfortView* found = nullptr;
    for (ComfortView* v : engine::FindObjectsOfType<ComfortView>()) found = v;
    return found;
  }
};

TEST_F(ComfortScreen, OpensFromTheSettingsScreenAndClosesWithEscape) {
  UIView* settings = Push("UI/Views/Setting");
  ASSERT_NE(settings, nullptr);
  engine::GameObject* button = nullptr;
  // Found by the view it opens, not by the button's name.
  for (auto* b : settings->GetGameObject()->GetComponentsInChildren<OpenViewButton>(true))
    if (b->path == "UI/Views/Comfort") button = b->GetGameObject();
  ASSERT_NE(button, nullptr) << "the settings screen has no Comfort button";
  Tap(CentreOf(button->GetComponent<engine::RectTransform>()));
  ASSERT_TRUE(StepUntil([&] { return TopComfortView() && !TopComfortView()->IsInAnimation(); }));
  EXPECT_EQ(TopComfortView()->padLabel->text, "Calibrate");
  EXPECT_EQ(TopComfortView()->delayInfo->text, "Tap delay: 0 ms");

  engine::InputSystem::Current().InjectKey(engine::KeyCode::Escape, true);
  Frames(1);
  engine::InputSystem::Current().InjectKey(engine::KeyCode::Escape, false);
  EXPECT_TRUE(StepUntil([&] { return TopComfortView() == nullptr; }));
  EXPECT_TRUE(settings->IsActive()) << "Escape goes back to the settings screen, no further";
}

TEST_F(ComfortScreen, SwitchesAreStoredAndAppliedAtOnce) {
  auto* view = PushAs<ComfortView>("UI/Views/Comfort");
  ASSERT_NE(view, nullptr);
  struct Case {
    engine::Ref<engine::Image> ComfortView::*button;
    bool ComfortSetting::*option;
  };
  // Member pointers pair each switch with its option, so one loop covers all three. Each must
  // start off, and each stays on after its row, which the checks after the loop rely on.
  const Case cases[] = {{&ComfortView::reducedMotionSwitch, &ComfortSetting::reducedMotion},
                        {&ComfortView::largerTextsSwitch, &ComfortSetting::largerTexts},
                        {&ComfortView::colorBlindSwitch, &ComfortSetting::colorBlind}};
  for (const Case& c : cases) {
    engine::Image* image = (view->*c.button).Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, view->sprites[ComfortView::DEACTIVE]);
    Tap(CentreOf(image));
    Frames(2);
    EXPECT_TRUE(Comfort::Current().*c.option);
    EXPECT_TRUE(Stored().*c.option);
    EXPECT_EQ(image->sprite, view->sprites[ComfortView::ACTIVE]);
  }
  // Applied to the running world.
  EXPECT_TRUE(engine::Animator::StillMotion());
  EXPECT_FLOAT_EQ(engine::UISystem::Current().TextScale(), ComfortSetting::LARGER_TEXT_SCALE);
  EXPECT_FALSE(engine::RenderSystem::Current().ColorSwaps().empty());
  // A second tap turns the switch off again, and the colour swaps must go with it.
  Tap(CentreOf(view->colorBlindSwitch.Get()));
  Frames(2);
  EXPECT_FALSE(Stored().colorBlind);
  EXPECT_TRUE(engine::RenderSystem::Current().ColorSwaps().empty());
}

TEST_F(ComfortScreen, CalibrationStoresTheDelayOfTapsOnTheBeat) {
  struct Case {
    const char* what;
    int tapFramesLate;  // taps this many frames after each beat; < 0: no taps
    bool taken;
  };
  // Frames are 1/60 s: six frames is 100 ms.
  const Case cases[] = {{"steady taps", 6, true}, {"no taps", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComfortSetting before = Comfort::Current();
    // 40 differs from both the default 0 and the expected 100, so a kept delay and a measured one
    // cannot be confused. It also undoes what the row before stored.
    before.tapDelayMs = 40;
    SoundSystem::Instance()->SetComfort(before);
    auto* view = PushAs<ComfortView>("UI/Views/Comfort");
    ASSERT_NE(view, nullptr);
    const engine::Vector2 pad = CentreOf(view->padLabel.Get());
    // The same pad starts the calibration and then takes the taps on the beat.
    Tap(pad);
    ASSERT_TRUE(view->Calibration().IsRunning());
    EXPECT_EQ(view->padLabel->text, "Tap on the beat!");
    std::size_t beatsSeen = 0;
    // Far below zero so that no tap falls due before the first beat: counting up from here takes
    // over 16 s of frames.
    int sinceBeat = -1000;
    ASSERT_TRUE(StepUntil([&] {
      if (view->Calibration().Beats().size() > beatsSeen) {
        beatsSeen = view->Calibration().Beats().size();
        EXPECT_EQ(view->beat->color, view->beatOn) << "a beat lights the beat light";
        sinceBeat = 0;
      }
      // The pad takes the press, which lands at the start of the next frame.
      if (c.tapFramesLate >= 0 && sinceBeat == c.tapFramesLate - 1) Tap(pad);
      ++sinceBeat;
      return !view->Calibration().IsRunning();
    }));
    // The run plays its full number of beats even when nobody taps.
    EXPECT_EQ(beatsSeen, static_cast<std::size_t>(BeatCalibration::BEATS));
    if (c.taken) {
      // The tolerance of 10 ms is less than one frame (16.7 ms), so a tap counted a whole frame
      // off would fail.
      EXPECT_NEAR(Comfort::Current().tapDelayMs, 100, 10);
      EXPECT_EQ(Stored().tapDelayMs, Comfort::Current().tapDelayMs);
      EXPECT_EQ(view->statusInfo->text, "");
      EXPECT_EQ(view->delayInfo->text, "Tap delay: " + std::to_string(Comfort::Current().tapDelayMs) + " ms");
    } else {
      EXPECT_EQ(Comfort::Current().tapDelayMs, 40) << "a failed calibration keeps the old delay";
      EXPECT_EQ(view->statusInfo->text, "Not enough taps on the beat. Try again.");
    }
    view->OnClose();
    ASSERT_TRUE(StepUntil([&] { return TopComfortView() == nullptr; }));
  }
}

TEST_F(ComfortScreen, ReducedMotionTurnsAViewsShowIntoAFade) {
  struct Case {
    bool reducedMotion;
    bool scaled;  // the panel was drawn smaller than full size at some frame of the show
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.reducedMotion ? "reduced motion" : "full motion");
    ComfortSetting comfort;
    comfort.reducedMotion = c.reducedMotion;
    SoundSystem::Instance()->SetComfort(comfort);
    // After one frame the view exists but its show is still playing, so the loop below can sample
    // it from near the start.
    UIManager::Instance()->PushView("UI/Views/Setting", UILayer::FOREGROUND);
    Frames(1);
    SettingView* view = nullptr;
    for (SettingView* v : engine::FindObjectsOfType<SettingView>()) view = v;
    ASSERT_NE(view, nullptr);
    auto* group = view->GetGameObject()->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    bool scaled = false, faded = false;
    ASSERT_TRUE(StepUntil([&] {
      // Gathered over the frames, because both kinds of show end at full size and full alpha and
      // differ only on the way. The 0.999 limit ignores rounding.
      scaled |= view->GetTransform()->GetLocalScale().x < 0.999f;
      faded |= group->alpha > 0.0f && group->alpha < 1.0f;
      return !view->IsInAnimation();
    }));
    EXPECT_EQ(scaled, c.scaled);
    EXPECT_TRUE(faded) << "the show still fades in";
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(view->GetTransform()->GetLocalScale(), engine::Vector3(1.0f));
    view->OnClose();
    ASSERT_TRUE(StepUntil([&] { return engine::FindObjectsOfType<SettingView>().empty(); }));
  }
}

TEST_F(ComfortScreen, LargerTextsEnlargeTextsThatFitAndShrinkThoseThatWouldNot) {
  auto* view = PushAs<ComfortView>("UI/Views/Comfort");
  ASSERT_NE(view, nullptr);
  // A plain text with room to grow and one that fills its box already.
  auto makeText = [&](const char* name, const char* words, float width) {
    engine::GameObject* o = engine::GameObject::Create(name, view->GetTransform());
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {width, 80};
    auto* text = o->AddComponent<engine::Text>();
    text->text = words;
    text->fontSize = 50;
    text->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    return text;
  };
  engine::Text* roomy = makeText("Roomy", "Hi", 600);
  engine::Text* snug = makeText("Snug", "A rather long line of text", 10);
  // Measured at size 50 and given 4 units to spare: enough for that size, but not for a line a
  // fifth wider.
  snug->GetGameObject()->GetComponent<engine::RectTransform>()->sizeDelta.x = snug->GetPreferredSize().x + 4;
  // Texts are laid out here, so the displayed sizes are read only after it, both before and after
  // the switch.
  engine::UISystem::Current().BuildFrame();
  EXPECT_EQ(roomy->DisplayedFontSize(), 50);
  EXPECT_EQ(snug->DisplayedFontSize(), 50);

  Tap(CentreOf(view->largerTextsSwitch.Get()));
  Frames(2);
  engine::UISystem::Current().BuildFrame();
  // 50 grows to 60, a factor of 1.2.
  EXPECT_EQ(roomy->DisplayedFontSize(), 60);
  EXPECT_EQ(snug->DisplayedFontSize(), 50) << "a text with no room keeps its size rather than overflow";
  // The words must also be shown whole, not cut to fit.
  EXPECT_EQ(snug->DisplayedText(), snug->text);
}

}  // namespace
}  // namespace screenstest
