// The primary pointer, touches, keys and text as the frame sees them.

#include <tuple>

#include "tests/engine/input/input_test_support.h"

#include "platform/log/log.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using inputtest::InputWorld;

// Samples the primary pointer during Update, where game code reads it.
class PrimaryProbe : public engine::Component {
 public:
  struct Sample {
    bool down, held, up;
    Vector2 position;
  };
  std::vector<Sample> samples;
  // Stores one sample per frame from inside Update, so the test sees the values that game code
  // would.
  void Update() override {
    engine::Vector3 p = Input::MousePosition();
    samples.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0), {p.x, p.y}});
  }
};

using PrimaryPointer = InputWorld;

TEST_F(PrimaryPointer, IsPressedHeldAndReleasedInSuccessiveFramesForMouseAndFirstTouch) {
  // The left mouse button and touch 0 must look the same to code that reads only the primary
  // pointer.
  for (int id : {engine::PointerId::MOUSE_LEFT, 0}) {
    SCOPED_TRACE("pointer " + std::to_string(id));
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<PrimaryProbe>();
    Frame();  // Start, nothing pressed
    // Down, Move and Up each inject an event and run one frame, unlike the Inject calls, which
    // only queue. With the three plain Frame calls that makes the six samples expected below.
    Down(id, {10, 20});
    Move(id, {30, 40});
    Frame();
    Up(id, {50, 60});
    Frame();
    ASSERT_EQ(probe->samples.size(), 6u);
    // Down is true for one frame together with held. In the release frame up is true and held is
    // already false.
    const std::tuple<bool, bool, bool, Vector2> expected[] = {
        {false, false, false, {0, 0}}, {true, true, false, {10, 20}},   {false, true, false, {30, 40}},
        {false, true, false, {30, 40}}, {false, false, true, {50, 60}}, {false, false, false, {50, 60}}};
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const auto& s = probe->samples[i];
      auto [down, held, up, position] = expected[i];
      EXPECT_EQ(s.down, down);
      EXPECT_EQ(s.held, held);
      EXPECT_EQ(s.up, up);
      // Frames 0 and 5 have no press, so their position is not checked. In the second pass the
      // mouse may still report where the first pass left it.
      if (i >= 1 && i <= 4) {
        EXPECT_EQ(s.position, position);
      }
    }
    // Removes this pass's probe at once, so the next pass runs with only its own.
    engine::DestroyImmediate(probe->GetGameObject());
  }
}

TEST_F(PrimaryPointer, ATapInjectedBeforeOneFrameIsHeldForThatFrameAndReleasedInTheNext) {
  // All three events are queued before a frame runs. A button changes state at most once per
  // frame, so they spread out: down at (5, 5), up at (7, 7), then down at (9, 9). Without this a
  // quick tap would vanish between two frames.
  input.InjectPointerDown(-1, {5, 5});
  input.InjectPointerUp(-1, {7, 7});
  input.InjectPointerDown(-1, {9, 9});  // a second tap waits its turn too
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::MousePosition(), engine::Vector3(5, 5, 0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), engine::Vector3(7, 7, 0));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), engine::Vector3(9, 9, 0));
  // The queue is empty by now and the second tap was never released, so the button stays held.
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(PrimaryPointer, IgnoresSecondTouchesAndOtherButtons) {
  // Finger 1 alone does not act as the primary pointer, even though it is the only touch.
  Down(1, {100, 100});
  EXPECT_FALSE(Input::GetMouseButton(0));
  input.InjectPointerDown(engine::PointerId::MOUSE_RIGHT, {3, 3});
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The right button is index 1 and leaves index 0 untouched.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  // The mouse is the primary position while no touch 0 exists.
  EXPECT_EQ(Input::MousePosition(), engine::Vector3(3, 3, 0));
  // Once touch 0 exists it takes over the primary position from the mouse.
  Down(0, {200, 300});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), engine::Vector3(200, 300, 0));
}

TEST_F(PrimaryPointer, StaysHeldWhileMouseAndFirstTouchOverlap) {
  Down(-1, {1, 1});
  Down(0, {2, 2});
  // The mouse already holds the primary button, so the touch joining it is not a new press.
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Up(-1, {1, 1});
  EXPECT_TRUE(Input::GetMouseButton(0));
  // Releasing one of the two is not a release either; up is reported only when the last one lifts.
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  Up(0, {2, 2});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST(InputWithoutSystem, ReadsNothingAndCreatesNothing) {
  // This world has no input system. The static reads must then return their idle values rather
  // than fail, and must not add the system as a side effect.
  engine::World world;
  world.Step(inputtest::DT);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_EQ(Input::InputString(), "");
  EXPECT_EQ(world.FindSystem<engine::InputSystem>(), nullptr);
}

using Touches = InputWorld;

TEST_F(Touches, GoThroughTheirPhasesInTheOrderTheyBegan) {
  Down(1, {10, 10});
  Down(0, {50, 50});
  ASSERT_EQ(Input::TouchCount(), 2);
  // GetTouch takes a position in the list, not a finger id. Finger 1 went down first, so it is at
  // index 0.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  // Finger 1 began a frame earlier and has not moved since, so it is already stationary when
  // finger 0 begins.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(0, 0));

  input.InjectPointerMove(1, {12, 15});
  input.InjectPointerMove(1, {14, 20});  // moves within a frame add up
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(14, 20));
  // The delta is measured from the previous frame, (14, 20) - (10, 10) = (4, 10), and not from the
  // last of the two moves.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 10));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

  input.InjectPointerUp(1, {16, 20});
  // A cancel carries no position, so the touch ends where it was last seen, at (50, 50).
  input.InjectPointerCancel(0);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);  // ended touches are still seen in their last frame
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(16, 20));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).position, Vector2(50, 50));
  // One frame later both ended touches are gone from the list.
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(Touches, ReportBadInputWithOneLineAndGoOn) {
  platform::log::Capture log;
  input.InjectPointerDown(-7, {1, 1});
  input.InjectPointerMove(4, {1, 1});  // never went down
  input.InjectPointerUp(5, {1, 1});
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  // The refused id is not taken for a mouse button either.
  EXPECT_FALSE(Input::MousePresent());
  EXPECT_EQ(log.Count("Input: pointer id -7"), 1);
  // An index past the end returns a default touch, with finger id 0, instead of reading outside
  // the list.
  engine::Touch none = Input::GetTouch(3);
  EXPECT_EQ(none.fingerId, 0);
  EXPECT_TRUE(log.Contains("Input: GetTouch(3) with 0 touches"));
  // Two warnings in all: the bad id and the bad index. Moving or lifting a finger that never went
  // down is ignored without a message.
  EXPECT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 2u);
}

using Keys = InputWorld;

TEST_F(Keys, AreDownHeldAndUpInSuccessiveFramesAndRepeatsAreNotPresses) {
  input.InjectKey(KeyCode::Escape, true);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::F11));
  // The key is already down, so a second press without a release changes nothing: still held, but
  // not down again.
  input.InjectKey(KeyCode::Escape, true);  // auto-repeat
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  input.InjectKey(KeyCode::Escape, false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  // Up lasts a single frame, like down.
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(Keys, KeepTypingOrderAcrossFramesWhenAKeyIsTappedTwice) {
  input.InjectText("ab");
  input.InjectKey(KeyCode::Backspace, true);
  input.InjectKey(KeyCode::Backspace, false);  // its release waits a frame, and the typing after it
  // The queue stops at the first event that would change Backspace twice in one frame, and
  // everything behind it waits too. Letting the text overtake the key would make Backspace delete
  // the wrong character.
  input.InjectText("c");
  input.InjectKey(KeyCode::Backspace, true);
  input.InjectText("d");
  Frame();
  // Nobody injected "\b" as text: pressing Backspace adds it to the string at its place in the
  // typing order.
  EXPECT_EQ(Input::InputString(), "ab\b");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Backspace));
  // The second press waits again, because the release used up this frame's change. It arrives next
  // frame, followed by "d".
  EXPECT_EQ(Input::InputString(), "c");
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  EXPECT_EQ(Input::InputString(), "\bd");
  Frame();
  EXPECT_EQ(Input::InputString(), "");
}

TEST_F(Keys, DropBrokenUtf8AndKeepTheRest) {
  platform::log::Capture log;
  // Mixes plain letters and well-formed sequences of several bytes with bytes that are not valid
  // UTF-8.
  input.InjectText("h\xC3\xA9\xFF" "llo\xE2\x82" "\xF0\x9F\x8D\xA9\xED\xA0\x80\xC0\xAF!");
  // A value outside the known key codes must be reported and skipped, not used to look up key
  // state.
  input.InjectKey(static_cast<KeyCode>(999), true);
  Frame();
  EXPECT_EQ(Input::InputString(), "h\xC3\xA9llo\xF0\x9F\x8D\xA9!");
  // Several broken pieces in one text still give a single message.
  EXPECT_EQ(log.Count("Input: typed text was not valid UTF-8"), 1);
  EXPECT_EQ(log.Count("Input: key code 999"), 1);
}

}  // namespace

namespace {

using InjectionHook = InputWorld;

// What a recorder and a replayer need: every injected event seen once, in
// order, and a hook that refuses one keeps it out of the frame, while
// Inject of a refused kind still goes through a hook that lets it pass.
TEST_F(InjectionHook, SeesEveryInjectedEventAndDropsThoseItRefuses) {
  using Kind = engine::InputSystem::RawEvent::Kind;
  // This local hides the fixture's member of the same name and is the system that is current for
  // the static Input reads.
  engine::InputSystem& input = engine::InputSystem::Current();
  std::vector<Kind> seen;
  // The hook captures this by reference, so changing it later changes what the hook answers
  // without installing it again.
  bool pass = false;
  input.SetInjectionHook([&](const engine::InputSystem::RawEvent& e) {
    seen.push_back(e.kind);
    // False drops the event before it reaches the frame; true lets it through.
    return pass;
  });
  input.InjectPointerDown(0, {5, 5});
  input.InjectKey(KeyCode::A, true);
  input.InjectText("x");
  Frame();
  // Refused events are still seen, in the order they were injected.
  EXPECT_EQ(seen, (std::vector<Kind>{Kind::Down, Kind::Key, Kind::Text}));
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(Input::InputString(), "");

  pass = true;
  engine::InputSystem::RawEvent replayed;
  replayed.kind = Kind::Down;
  replayed.id = 0;
  replayed.position = {7, 8};
  // Inject goes through the hook as well, which makes this the fourth event seen.
  input.Inject(replayed);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(7, 8));

  // An empty function removes the hook, which must not outlive the locals it refers to. Events
  // then pass straight through.
  input.SetInjectionHook({});
  input.InjectPointerUp(0, {7, 8});
  Frame();
  EXPECT_EQ(seen.size(), 4u);  // no hook, nothing seen
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

}  // namespace
