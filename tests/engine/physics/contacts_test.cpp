/*
 * Checks which collision calls reach each listener, in what order and with what data. ContactLog
 * stores calls as text such as "Enter:Floor" and keeps the Collision of each enter; the tests step
 * the world and compare those lists. A touching pair gives one Enter, then a Stay on each later
 * step, then an Exit when it separates, but no Exit when a side is destroyed. Crusher destroys its
 * partner from inside the handler, to check that the remaining calls of that step cope with it.
 */
#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

using Contacts = PhysicsTest;

// Destroys whatever it touches first, at once or at the end of the frame.
class Crusher : public Component {
 public:
  // True destroys the partner inside the handler; false leaves it alive until the end of the
  // frame, so later listeners still see it.
  bool immediate = true;
  // Counts Enter and Stay together, so a total of 1 means one Enter and no Stay after it.
  int calls = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++calls;
    if (immediate) DestroyImmediate(c.gameObject);
    else Destroy(c.gameObject);
  }
  void OnCollisionStay(const Collision&) override { ++calls; }
};

}  // namespace

TEST_F(Contacts, BallOnFloorEntersOnceStaysWhileRestingAndExitsWhenLifted) {
  GameObject* floor = MakeFloor();
  GameObject* ball = MakeBall({0, 2, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();
  auto* floorLog = floor->AddComponent<ContactLog>();

  Run(150);  // falls for about 0.6 s, then rests
  EXPECT_NEAR(ball->GetTransform()->GetPosition().y, 0.5f, 0.02f);
  EXPECT_EQ(ballLog->Distinct(), (std::vector<std::string>{"Enter:Floor", "Stay:Floor"}));
  EXPECT_EQ(floorLog->Distinct(), (std::vector<std::string>{"Enter:Ball", "Stay:Ball"}));
  EXPECT_EQ(ballLog->Count("Enter:Floor"), 1);
  // Both sides must get the same number of calls, since each step reports the pair to both.
  EXPECT_EQ(ballLog->calls.size(), floorLog->calls.size());
  // Every step reports the resting contact, asleep or not.
  ballLog->calls.clear();
  Run(10);
  EXPECT_EQ(ballLog->calls, std::vector<std::string>(10, "Stay:Floor"));

  ballLog->calls.clear();
  floorLog->calls.clear();
  // Moving the ball away by its transform must end the pair like a real separation, with one Exit
  // per side on the next step.
  ball->GetTransform()->SetPosition({0, 5, 0});
  Run(1);
  EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"Exit:Floor"}));
  EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"Exit:Ball"}));
  Run(5);
  EXPECT_EQ(ballLog->calls.size(), 1u) << "nothing after the exit while in the air";
}

TEST_F(Contacts, EachSideSeesTheOtherWithNormalVelocityAndImpulse) {
  GameObject* floor = MakeFloor();
  GameObject* ball = MakeBall({0, 1.5f, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();
  auto* floorLog = floor->AddComponent<ContactLog>();
  Run(40);
  ASSERT_FALSE(ballLog->enters.empty());
  ASSERT_FALSE(floorLog->enters.empty());

  // A Collision is written from the receiver's side: collider, rigidbody and transform belong to
  // the other object. The floor has no body, so rigidbody is null here.
  const Collision& onBall = ballLog->enters.front();
  EXPECT_EQ(onBall.collider, floor->GetComponent<Collider>());
  EXPECT_EQ(onBall.rigidbody, nullptr);
  EXPECT_EQ(onBall.transform, floor->GetTransform());
  ASSERT_FALSE(onBall.contacts.empty());
  EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f) << "from the floor toward the ball";
  EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_EQ(onBall.contacts[0].thisCollider, ball->GetComponent<Collider>());
  EXPECT_EQ(onBall.contacts[0].otherCollider, floor->GetComponent<Collider>());
  // Relative velocity is the other side's minus the receiver's own. The ball moves down and the
  // floor is still, so the ball sees a positive y.
  EXPECT_GT(onBall.relativeVelocity.y, 2.0f) << "the floor rises toward the falling ball";
  EXPECT_GT(onBall.impulse.y, 0.0f);

  // The same contact seen from the floor: normal, relative velocity and impulse keep their size
  // and change sign.
  const Collision& onFloor = floorLog->enters.front();
  EXPECT_EQ(onFloor.rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_EQ(onFloor.gameObject, ball);
  ASSERT_FALSE(onFloor.contacts.empty());
  EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(onFloor.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-4f);
  EXPECT_NEAR(onFloor.impulse.y, -onBall.impulse.y, 1e-4f);
}

TEST_F(Contacts, ColliderOnAChildReportsToItsObjectAndToTheBodyObject) {
  MakeFloor();
  GameObject* body = GameObject::Create("Body");
  body->GetTransform()->SetPosition({0, 2, 0});
  body->AddComponent<Rigidbody>();
  GameObject* part = GameObject::Create("Part", body->GetTransform());
  part->GetTransform()->SetLocalPosition({0, -0.5f, 0});
  part->AddComponent<BoxCollider>();
  auto* bodyLog = body->AddComponent<ContactLog>();
  auto* partLog = part->AddComponent<ContactLog>();

  Run(100);
  // The body object has no collider of its own; it hears the contact because its body owns the
  // part's collider.
  EXPECT_EQ(bodyLog->Count("Enter:Floor"), 1);
  EXPECT_EQ(partLog->Count("Enter:Floor"), 1);
  // The part's box (1 m) sits on the floor, half a metre below the body's origin.
  EXPECT_NEAR(body->GetTransform()->GetPosition().y, 1.0f, 0.03f);
}

TEST_F(Contacts, KinematicAndStaticThingsMakeNoCalls) {
  GameObject* floor = MakeFloor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The box spans y -0.25 to 0.75, sunk 0.25 into the floor, and it overlaps both B and the static
  // box. So the scene holds kinematic-static and kinematic-kinematic pairs, and none of them may
  // report or push.
  GameObject* a = MakeBox({0, 0.25f, 0}, {1, 1, 1}, "A");
  a->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* b = MakeBox({0.5f, 0.25f, 0}, {1, 1, 1}, "B");
  b->AddComponent<Rigidbody>()->isKinematic = true;
  auto* aLog = a->AddComponent<ContactLog>();
  MakeBox({0, 0.25f, 0.5f}, {1, 1, 1}, "Static");

  Run(10);
  EXPECT_TRUE(floorLog->calls.empty());
  EXPECT_TRUE(aLog->calls.empty());
  EXPECT_EQ(a->GetTransform()->GetPosition(), Vector3(0, 0.25f, 0)) << "nothing pushes kinematic bodies";
}

TEST_F(Contacts, DisabledAndInactiveListenersAreNotCalled) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 1, 0});
  auto* on = ball->AddComponent<ContactLog>();
  // A second listener on the same object shows that being disabled silences one component, not the
  // whole object.
  auto* off = ball->AddComponent<ContactLog>();
  off->SetEnabled(false);
  GameObject* child = GameObject::Create("Child", ball->GetTransform());
  auto* childLog = child->AddComponent<ContactLog>();

  Run(40);
  EXPECT_EQ(on->Count("Enter:Floor"), 1);
  EXPECT_TRUE(off->calls.empty());
  EXPECT_TRUE(childLog->calls.empty()) << "a child without a collider is not a side of the contact";

  // Turning a listener back on doesn't replay the Enter it missed; compare the newly added
  // listener in the next test, which does get one.
  off->SetEnabled(true);
  Run(1);
  EXPECT_EQ(off->calls, (std::vector<std::string>{"Stay:Floor"})) << "the contact went on while it was disabled";
}

TEST_F(Contacts, ListenerAddedDuringAContactHearsItBegin) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  Run(10);
  // The pair is already ten steps old, yet a new component starts with Enter, so its handlers can
  // count on seeing the beginning first.
  auto* late = ball->AddComponent<ContactLog>();
  Run(2);
  EXPECT_EQ(late->calls, (std::vector<std::string>{"Enter:Floor", "Stay:Floor"}));
}

TEST_F(Contacts, HandlerMayDestroyTheOtherSideAtOnce) {
  GameObject* floor = MakeFloor();
  auto* crusher = floor->AddComponent<Crusher>();
  auto* floorLog = floor->AddComponent<ContactLog>();  // after the crusher: the ball is gone by then
  GameObject* ball = MakeBall({0, 1, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();
  // The raw pointers dangle once the ball is destroyed; a Ref turns false instead, so only these
  // may be tested after the run.
  Ref<ContactLog> ballLogRef(ballLog);
  Ref<GameObject> ballRef(ball);

  Run(40);
  EXPECT_FALSE(ballRef);
  EXPECT_FALSE(ballLogRef);
  EXPECT_EQ(crusher->calls, 1);
  // The crusher was added first and is called first. With the ball gone, the second listener must
  // not even get the Enter.
  EXPECT_TRUE(floorLog->calls.empty());
  Run(5);
  EXPECT_EQ(crusher->calls, 1) << "the pair ended with the ball";
}

TEST_F(Contacts, DestroyedSideEndsItsPairsWithoutExit) {
  GameObject* floor = MakeFloor();
  auto* crusher = floor->AddComponent<Crusher>();
  crusher->immediate = false;
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* ball = MakeBall({0, 1, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();
  Ref<GameObject> ballRef(ball);

  // The ball lives until the end of the frame of its first contact: both sides hear the enter.
  for (int i = 0; i < 40 && ballRef; ++i) {
    world.Step(DT);
    // The step may just have destroyed the ball, and its log with it, so ballLog may be read only
    // while the Ref holds.
    if (ballRef) {
      EXPECT_TRUE(ballLog->calls.empty() || ballLog->calls == std::vector<std::string>{"Enter:Floor"});
    }
  }
  EXPECT_FALSE(ballRef);
  // The floor hears the Enter, but no Exit in that step or in the five that follow.
  EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"Enter:Ball"}));
  Run(5);
  EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"Enter:Ball"}));
  EXPECT_EQ(crusher->calls, 1);
}

TEST_F(Contacts, ThingsMadeTouchingHearEnterInTheFirstStep) {
  GameObject* floor = MakeFloor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The ball's lowest point is exactly at the floor's top, so the contact exists from the start
  // without a fall.
  MakeBall({0, 0.5f, 0});
  Run(1);
  EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"Enter:Ball"}));
}

TEST_F(Contacts, NoCallsWhileTheSimulationIsOff) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  auto* log = ball->AddComponent<ContactLog>();
  Physics::SetSimulation(false);
  Run(10);
  EXPECT_TRUE(log->calls.empty());
  EXPECT_EQ(ball->GetTransform()->GetPosition(), Vector3(0, 0.5f, 0));
  Physics::SetSimulation(true);
  Run(1);
  // The pair is found only once simulation is on again, so it begins with a normal Enter.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Enter:Floor"}));
}

TEST_F(Contacts, ASettledPileKeepsItsContactsWithoutFlicker) {
  // Balls at rest in a narrow box bob by a hair; touching pairs must not end and begin again.
  MakeFloor();
  // The inner faces are at x = -1.5 and 1.5 and z = -0.5 and 0.5. The box is just as deep as a
  // ball is wide, so balls can touch front and back walls all the time.
  MakeBox({-1.6f, 2, 0}, {0.2f, 4, 4}, "WallL");
  MakeBox({1.6f, 2, 0}, {0.2f, 4, 4}, "WallR");
  MakeBox({0, 2, -0.6f}, {4, 4, 0.2f}, "WallB");
  MakeBox({0, 2, 0.6f}, {4, 4, 0.2f}, "WallF");
  std::vector<ContactLog*> logs;
  for (int i = 0; i < 8; ++i) {
    // x cycles through -1, 0 and 1, and each ball starts 1.1 m above the last, so none overlap at
    // the start. The numbered names let the logs tell partners apart.
    GameObject* b = MakeBall({-1.0f + (i % 3) * 1.0f, 0.6f + i * 1.1f, 0}, "Ball" + std::to_string(i));
    logs.push_back(b->AddComponent<ContactLog>());
  }
  Run(250);  // five seconds to settle
  // Contacts may come and go while the pile settles; only calls after this point are judged.
  for (ContactLog* log : logs) log->calls.clear();
  Run(250);  // five more at rest
  for (ContactLog* log : logs) {
    // rfind with position 0 matches only at the start of the text, so this is a prefix test.
    for (const std::string& call : log->calls) EXPECT_NE(call.rfind("Exit:", 0), 0u) << call;
    for (const std::string& partner : log->Distinct()) {
      if (partner.rfind("Enter:", 0) == 0) {
        // A pair may still form late, but a second Enter for the same partner means it ended and
        // began again.
        EXPECT_EQ(log->Count(partner), 1) << partner;
      }
    }
  }
}
