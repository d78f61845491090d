// CameraShake: a fading shake about the camera's rest position.

#include "src/core/comfort/comfort.h"
#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using controlstest::DT;
using engine::GameObject;
using engine::Vector3;

// Runs a CameraShake frame by frame and measures how far the camera stands from its rest position.
// The fixture adds the component after its base class has built the main camera, so the shake
// finds that camera and takes (0, 0, -10) as originalPos. A test starts a shake with Shake, steps
// the world in frames of 0.02 s and reads the offset while shakeDuration falls to 0. The derived
// fixture does the same with reduced motion applied, a setting that lives outside the world and
// has to be reset.
class Shaking : public ControlsWorld {
 protected:
  Shaking() { shake = GameObject::Create("Director")->AddComponent<CameraShake>(); }
  Vector3 CameraPosition() const { return cameraObject->GetTransform()->GetLocalPosition(); }
  CameraShake* shake = nullptr;
};

TEST_F(Shaking, TakesTheMainCameraWhenNoNodeIsSet) {
  EXPECT_EQ(shake->camTransform.Get(), cameraObject->GetTransform());
  EXPECT_EQ(shake->originalPos, Vector3(0, 0, -10));
}

TEST_F(Shaking, ShakeOfZeroLeavesTheCameraAlone) {
  shake->Shake(0);
  for (int i = 0; i < 10; ++i) {
    Frame();
    ASSERT_EQ(CameraPosition(), Vector3(0, 0, -10)) << "frame " << i;
  }
  EXPECT_EQ(shake->shakeDuration, 0);
}

TEST_F(Shaking, FadesWithTheTimeLeftAndSnapsBack) {
  struct Case {
    float duration, amount, decreaseFactor;
    int frames;  // until the time has run out
  };
  // The time left falls by DT * decreaseFactor a frame, so the second case lasts 1 / (0.02 * 2) =
  // 25 frames.
  const Case cases[] = {
      {1, 0.7f, 1, 50},
      {1, 0.7f, 2, 25},
      {0.5f, 0.3f, 1, 25},
  };
  const Vector3 rest(0, 0, -10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", amount " << c.amount << ", factor "
                                    << c.decreaseFactor);
    shake->shakeAmount = c.amount;
    shake->decreaseFactor = c.decreaseFactor;
    shake->Shake(c.duration);
    float largest = 0, lastFrames = 0;
    // Stops one frame short of the end, so the camera is still shaking at the last offset taken.
    for (int i = 0; i < c.frames - 1; ++i) {
      // The previous frame's time left bounds how far the camera may be.
      float bound = c.amount * (shake->shakeDuration + float(DT) * c.decreaseFactor) + 1e-5f;
      Frame();
      float offset = glm::length(CameraPosition() - rest);
      ASSERT_LE(offset, bound) << "frame " << i;
      largest = std::max(largest, offset);
      // Covers the last three passes, i = 46 to 48 when frames is 50.
      if (i >= c.frames - 4) lastFrames = std::max(lastFrames, offset);
    }
    EXPECT_GT(largest, 0.2f * c.amount * c.duration);  // it did shake
    EXPECT_GT(lastFrames, 0);                           // still going near the end
    EXPECT_LT(lastFrames, 0.1f * c.amount * c.duration);
    Frame(3);
    EXPECT_EQ(CameraPosition(), rest);
    EXPECT_EQ(shake->shakeDuration, 0);
  }
}

TEST_F(Shaking, HoldsTheCameraAtThePositionItHadWhenEnabled) {
  // Enabling reads originalPos anew. A move made while the component is enabled is overwritten in
  // the next frame, even with no shake running.
  shake->SetEnabled(false);
  cameraObject->GetTransform()->SetLocalPosition({1, 0, -10});
  shake->SetEnabled(true);
  EXPECT_EQ(shake->originalPos, Vector3(1, 0, -10));
  cameraObject->GetTransform()->SetLocalPosition({2, 2, -8});
  Frame();
  EXPECT_EQ(CameraPosition(), Vector3(1, 0, -10));
}

TEST_F(Shaking, ShakesTheSetNodeInItsLocalSpace) {
  GameObject* rig = GameObject::Create("Rig");
  // The parent's height sets the arm's local (1, 0, 0) apart from its world (1, 5, 0), so mixing
  // up the two spaces would show.
  rig->GetTransform()->SetPosition({0, 5, 0});
  GameObject* arm = GameObject::Create("Arm", rig->GetTransform());
  arm->GetTransform()->SetLocalPosition({1, 0, 0});
  arm->SetActive(false);  // set up before it wakes, as content does
  auto* own = arm->AddComponent<CameraShake>();
  own->camTransform = arm->GetTransform();
  arm->SetActive(true);
  EXPECT_EQ(own->originalPos, Vector3(1, 0, 0));
  own->Shake(1);
  Frame(5);
  Vector3 local = arm->GetTransform()->GetLocalPosition();
  EXPECT_GT(glm::length(local - Vector3(1, 0, 0)), 0);
  EXPECT_LE(glm::length(local - Vector3(1, 0, 0)), 0.7f);
  EXPECT_EQ(CameraPosition(), Vector3(0, 0, -10));  // the main camera is the other shake's
  Frame(60);
  EXPECT_EQ(arm->GetTransform()->GetLocalPosition(), Vector3(1, 0, 0));
}

}  // namespace

namespace {

class ReducedMotionShaking : public Shaking {
 protected:
  ReducedMotionShaking() {
    ComfortSetting calm;
    calm.reducedMotion = true;
    Comfort::Apply(calm);
  }
  // Runs even when an ASSERT leaves the test early, so the setting does not leak into later tests.
  ~ReducedMotionShaking() override { Comfort::Reset(); }
};

TEST_F(ReducedMotionShaking, KeepsTheCameraAtRestAndTheShakeStillEnds) {
  shake->shakeAmount = 0.7f;
  shake->Shake(1);
  for (int i = 0; i < 10; ++i) {
    Frame();
    ASSERT_EQ(CameraPosition(), Vector3(0, 0, -10)) << "frame " << i;
  }
  // Ten frames are 0.2 s, which at a decreaseFactor of 1 would leave 0.8 of the shake. Reaching 0
  // here means that it was cut short, not that it ran out.
  EXPECT_EQ(shake->shakeDuration, 0);
  // The same shake moves the camera once the option is off again.
  Comfort::Reset();
  shake->Shake(1);
  Frame();
  EXPECT_NE(CameraPosition(), Vector3(0, 0, -10));
}

}  // namespace
