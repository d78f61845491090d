// SwipePosition: a dragged object slides within bounds and drops when let go.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

// The tolerance covers the small error of pointer positions that go from world to screen and back.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
  EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

// A slice in front of the plane z = 0 whose drag and release reach its SwipePosition.
class Sliding : public ControlsWorld {
 protected:
  Sliding() {
    AddRaycaster();
    // The box is 1 deep and centred at z = 0.5, so its front face lies in the plane z = 0, where
    // the tests' drag points are. The slice has no parent, so its local and world positions agree.
    slice = MakeBox("Slice", {0, 1, 0.5f}, {1, 1, 1});
    position = slice->AddComponent<SwipePosition>();
    position->tfRotate = slice->GetTransform();
    auto* trigger = slice->AddComponent<engine::EventTrigger>();
    // Drag and PointerUp are forwarded by hand, in place of callbacks wired in content. OnDrag
    // takes no event data, so it has to find the pointer itself.
    trigger->GetOrAdd(engine::EventTriggerType::Drag).AddListener([this](const engine::Value&) {
      position->OnDrag();
    });
    trigger->GetOrAdd(engine::EventTriggerType::PointerUp).AddListener([this](const engine::Value&) {
      position->OnOut();
    });
  }
  Rigidbody* AddHangingBody() {
    auto* body = slice->AddComponent<Rigidbody>();
    body->isKinematic = true;  // still until a drag takes it
    return body;
  }
  // Presses on the slice and begins a drag at `at`, which anchors the drag.
  void BeginDragAt(Vector3 at) {
    Press({0, 1, 0.5f});
    MoveTo(at);
  }
  Vector3 Local() const { return slice->GetTransform()->GetLocalPosition(); }

  GameObject* slice = nullptr;
  SwipePosition* position = nullptr;
};

TEST_F(Sliding, StaysWithinItsBoundsWhileDragged) {
  BeginDragAt({0, 1.3f, 0});
  ExpectNear(Local(), {0, 1, 0.5f});  // the first drag only anchors
  struct Step {
    const char* name;
    Vector3 pointer;
    Vector3 local;
  };
  // Traced with the anchor at (0, 1.3): the dead zone step does not move the anchor, or the next
  // step would lower y by 0.05. Then x = 3 is cut to 2, and y = 1 + 4.2 to 5. The motion (-6,
  // -10.5) ends at (-2, 0), and the last one, (0.5, 1), counts from that clamped place and not
  // from where the pointer would have taken the slice.
  const Step steps[] = {
      {"inside the dead zone", {0.05f, 1.35f, 0}, {0, 1, 0.5f}},
      {"past the right bound", {3, 1.3f, 0}, {2, 1, 0.5f}},
      {"past the top", {3, 5.5f, 0}, {2, 5, 0.5f}},
      {"past the left and the bottom", {-3, -5, 0}, {-2, 0, 0.5f}},
      {"back inside, from the clamped place", {-2.5f, -4, 0}, {-1.5f, 1, 0.5f}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    MoveTo(s.pointer);
    ExpectNear(Local(), s.local);
  }
  // Crossed bounds give the upper one: the lower bound is applied first.
  position->minX = 1;
  position->maxX = -1;
  // The motion of 0.5 brings x from -1.5 to -1. The lower bound lifts that to 1 and the upper one
  // cuts it to -1; the other order would end at 1.
  MoveTo({-2, -4, 0});
  ExpectNear(Local(), {-1, 1, 0.5f});
}

TEST_F(Sliding, HangsWhileDraggedAndFallsWithFrozenZOnRelease) {
  AddHangingBody();
  BeginDragAt({0, 1.3f, 0});
  Frame();
  // Dragging removes the body altogether, so no physics acts on the slice while it is held.
  EXPECT_EQ(slice->GetComponent<Rigidbody>(), nullptr);
  MoveTo({1, 2.3f, 0});
  Frame(10);
  ExpectNear(Local(), {1, 2, 0.5f});  // held, not falling

  Release({1, 2.3f, 0});
  auto* body = slice->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  // The release adds a new body that is not kinematic, unlike the one the slice started with, so
  // gravity takes it at once.
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(engine::HasFlag(body->constraints, engine::RigidbodyConstraints::FreezePositionZ));
  EXPECT_EQ(position->vStarPos, Vector3(0, 0, 0));
  Frame(20);
  EXPECT_LT(Local().y, 1.5f);
  EXPECT_NEAR(Local().z, 0.5f, 1e-4);
}

TEST_F(Sliding, TouchesTheBodyOnlyWhenItWillDrop) {
  struct Case {
    const char* name;
    bool willDrop, isBlockZ, startsWithBody;
    bool bodyWhileDragged, bodyAfterRelease, zFrozen;
  };
  // Without willDrop the body is left as it is, whether present or absent: none is removed by the
  // drag or added by the release, and its constraints stay as they were. The last case starts
  // without a body and still gets one, with z left free.
  const Case cases[] = {
      {"no drop, no body", false, true, false, false, false, false},
      {"no drop keeps its body", false, true, true, true, true, false},
      {"a drop without z block", true, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    position->willDrop = c.willDrop;
    position->isBlockZ = c.isBlockZ;
    slice->GetTransform()->SetPosition({0, 1, 0.5f});
    if (c.startsWithBody) AddHangingBody();
    BeginDragAt({0, 1.3f, 0});
    Frame();
    EXPECT_EQ(slice->GetComponent<Rigidbody>() != nullptr, c.bodyWhileDragged);
    Release({0, 1.3f, 0});
    auto* body = slice->GetComponent<Rigidbody>();
    EXPECT_EQ(body != nullptr, c.bodyAfterRelease);
    if (body) {
      EXPECT_EQ(engine::HasFlag(body->constraints, engine::RigidbodyConstraints::FreezePositionZ), c.zFrozen);
      // Removed at once, so that the next case decides for itself whether it starts with a body.
      engine::DestroyImmediate(body);
    }
  }
}

TEST_F(Sliding, IgnoresDragCallsWhileThePointerIsUp) {
  AddHangingBody();
  position->OnDrag();
  Frame();
  EXPECT_NE(slice->GetComponent<Rigidbody>(), nullptr);
  // A value other than zero stands for a drag already anchored. Read as the origin, the pointer
  // would give a motion of (-1, -1) and pull the slice to (-1, 0).
  position->vStarPos = {1, 1, 0};
  position->OnDrag();  // the pointer world point would read as the origin
  ExpectNear(Local(), {0, 1, 0.5f});
}

}  // namespace
