/*
 * Steps a World through frames of chosen length and compares the order of component callbacks with
 * an expected list. Probe components append entries such as "a:Update" to the shared list behind
 * Calls(), which tests clear between phases so that each comparison covers one phase. The frame
 * length matters to the expected lists, because it decides whether a fixed step falls inside the
 * frame. Later tests cover weak references, search order, transform and rotation maths, random
 * ranges, and the choice of the main camera.
 */
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include "test_support.h"

using namespace engine;
using coretest::Calls;
using coretest::Probe;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  // The list of calls is shared between tests, so entries left by an earlier test are dropped
  // here.
  void SetUp() override { Calls().clear(); }
  World world;
};

// AddComponent runs Awake and OnEnable before the label is set, so these two are logged as
// "probe:" and later calls under the label. Tests that compare whole lists clear Calls() after
// making their probes.
Probe* MakeProbe(const std::string& label, Transform* parent = nullptr) {
  GameObject* o = GameObject::Create(label, parent);
  auto* p = o->AddComponent<Probe>();
  p->label = label;
  return p;
}

// Spawns a child probe from its own Update, once.
class Spawner : public Component {
 public:
  bool done = false;
  // Logs before looking at the flag, so the call shows up in later frames too. The flag limits the
  // spawning to one object.
  void Update() override {
    Calls().push_back("spawner:Update");
    if (done) return;
    done = true;
    GameObject* o = GameObject::Create("late");
    o->AddComponent<Probe>()->label = "late";
  }
};

}  // namespace

TEST_F(Lifecycle, RunsCallsInOrderAcrossFrames) {
  GameObject* o = GameObject::Create("a");
  auto* p = o->AddComponent<Probe>();
  // AddComponent on an active object wakes it before returning; the label is set afterwards.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  Calls().clear();
  p->label = "a";
  // 0.02 is one whole fixed step, so FixedUpdate runs once, after Start and before Update.
  world.Step(0.02);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
  Calls().clear();
  world.Step(0.01);  // half a fixed step: no FixedUpdate this frame
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:Update", "a:LateUpdate"}));
  Calls().clear();
  Destroy(o);
  EXPECT_TRUE(Calls().empty()) << "Destroy waits for the end of the frame";
  // The 0.01 left over from the previous frame and this 0.01 add up to a fixed step, so
  // FixedUpdate runs again. The object still gets its full frame before OnDisable and OnDestroy.
  world.Step(0.01);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
  GameObject::Create("spawner")->AddComponent<Spawner>();
  // Two frames of 0.005 make 0.01, which stays below the fixed step of 0.02.
  world.Step(0.005);  // short frames: no fixed step in this test
  std::vector<std::string> frame1 = Calls();
  EXPECT_EQ(frame1, (std::vector<std::string>{"spawner:Update", "probe:Awake", "probe:OnEnable"}));
  Calls().clear();
  // Pending Start calls run ahead of the Update pass, so "late:Start" comes even before the older
  // spawner's Update.
  world.Step(0.005);
  // The new object's Start comes before its first Update, and it did not update in its birth frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"late:Start", "spawner:Update", "late:Update", "late:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateKeepsTheFrameGoingAndEndsAtFrameEnd) {
  Probe* a = MakeProbe("a");
  Probe* b = MakeProbe("b");
  // Gives both probes their first update and gets their Start out of the way. This frame is the
  // first of the two that a->updates counts at the end.
  world.Step(0.01);
  Calls().clear();
  struct Killer : Component {
    Object* victim = nullptr;
    // Calls Destroy in each frame it runs. The test steps one frame after adding it, so the victim
    // is passed once.
    void Update() override { Destroy(victim); }
  };
  auto* k = GameObject::Create("k")->AddComponent<Killer>();
  // Must be set before the next Step, since Update hands the pointer on.
  k->victim = b->GetGameObject();
  Ref<Probe> refB = b;
  world.Step(0.005);
  EXPECT_FALSE(refB) << "destroyed at the end of the frame";
  auto updatesOfB = std::count(Calls().begin(), Calls().end(), "b:Update");
  EXPECT_EQ(updatesOfB, 1) << "still updated in the frame it was destroyed";
  // The destruction comes after the LateUpdate calls, so it closes the list of the frame.
  EXPECT_EQ(Calls().back(), "b:OnDestroy");
  EXPECT_EQ(a->updates, 2);
}

TEST_F(Lifecycle, DeactivatingATreeDisablesEveryObjectAndReactivationEnablesAgain) {
  Probe* root = MakeProbe("root");
  Probe* child = MakeProbe("child", root->GetTransform());
  world.Step(0.01);
  Calls().clear();
  // Callbacks arrive parent first. The child's own flag stays true, and it is inactive only
  // through its parent, which is why IsActiveSelf and IsActiveInHierarchy differ below.
  root->GetGameObject()->SetActive(false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"root:OnDisable", "child:OnDisable"}));
  EXPECT_TRUE(child->GetGameObject()->IsActiveSelf());
  EXPECT_FALSE(child->GetGameObject()->IsActiveInHierarchy());
  Calls().clear();
  world.Step(0.01);
  EXPECT_TRUE(Calls().empty()) << "no Update on an inactive tree";
  // Waking up again brings OnEnable alone: Awake is not repeated for components that have already
  // had it.
  root->GetGameObject()->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"root:OnEnable", "child:OnEnable"}));
}

TEST_F(Lifecycle, ComponentsOfAnInactiveObjectWakeOnFirstActivation) {
  GameObject* o = GameObject::Create("sleeper");
  // Deactivated before the component is added, which holds back Awake and OnEnable. The label can
  // therefore be set first, and both calls are logged as "sleeper:" instead of "probe:".
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  EXPECT_TRUE(Calls().empty());
  p->label = "sleeper";
  world.Step(0.01);
  EXPECT_TRUE(Calls().empty());
  o->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sleeper:Awake", "sleeper:OnEnable"}));
  Calls().clear();
  world.Step(0.01);
  // Activation itself does not run Start; that waits for the next frame.
  EXPECT_EQ(Calls().front(), "sleeper:Start");
}

TEST_F(Lifecycle, DisabledComponentGetsNoStartOrUpdateUntilEnabled) {
  Probe* p = MakeProbe("p");
  // The probe has already had Awake and OnEnable by now, so the clear below removes those entries
  // along with whatever disabling logged.
  p->SetEnabled(false);
  Calls().clear();
  world.Step(0.02);
  EXPECT_TRUE(Calls().empty());
  p->SetEnabled(true);
  // The list starts with the OnEnable that SetEnabled caused. The earlier frame of 0.02 used up
  // its fixed step, so this 0.01 is too short for another and no FixedUpdate appears.
  world.Step(0.01);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p:OnEnable", "p:Start", "p:Update", "p:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForGameTime) {
  Probe* p = MakeProbe("p");
  Ref<GameObject> ref = p->GetGameObject();
  Destroy(p->GetGameObject(), 0.1f);
  // Four frames make 0.08, short of the 0.1 delay, and two more make 0.12, past it. A check after
  // five frames would fall on 0.1 itself, where rounding could decide the outcome.
  world.Run(4, 0.02);
  EXPECT_TRUE(ref);
  world.Run(2, 0.02);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Probe* p = MakeProbe("p");
  GameObject* o = p->GetGameObject();
  Ref<Probe> ref = p;
  // Passing the component rather than its object removes just that component at the end of the
  // frame; the object and its Transform live on.
  Destroy(p);
  world.Step(0.01);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_NE(o->GetTransform(), nullptr);
}

TEST_F(Lifecycle, ApplicationPauseAndFocusReachActiveComponents) {
  struct Listener : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  };
  auto* on = GameObject::Create("on")->AddComponent<Listener>();
  GameObject* offObject = GameObject::Create("off");
  auto* off = offObject->AddComponent<Listener>();
  offObject->SetActive(false);
  // Sent without stepping a frame: the listener has them by the time the calls return. False means
  // focus lost, and true means paused.
  world.SendApplicationFocus(false);
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  EXPECT_EQ(on->seen, (std::vector<std::string>{"blur", "pause", "resume"}));
  EXPECT_TRUE(off->seen.empty());
}

TEST(WeakReferences, ReadNullOnceTheTargetIsDestroyed) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->GetTransform());
  auto* probe = child->AddComponent<Probe>();
  // One reference for each kind of target: an object, its child, a component on the child and the
  // child's Transform. Destroying the parent alone must clear them all.
  Ref<GameObject> refParent = parent, refChild = child;
  Ref<Probe> refProbe = probe;
  Ref<Transform> refTransform = child->GetTransform();
  Destroy(parent);
  EXPECT_TRUE(refChild) << "still alive until the end of the frame";
  world.Step(0.01);
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild) << "children go with their parent";
  EXPECT_FALSE(refProbe);
  EXPECT_FALSE(refTransform);
  // A reference to something destroyed and one that was not set both read as false. IsDangling
  // tells them apart.
  EXPECT_TRUE(refProbe.IsDangling());
  Ref<Probe> never;
  EXPECT_FALSE(never.IsDangling());
}

TEST(FindObjects, ReturnsActiveComponentsInSceneAndHierarchyOrder) {
  World world;
  Probe* a = GameObject::Create("a")->AddComponent<Probe>();
  GameObject* b = GameObject::Create("b");
  Probe* bChild = GameObject::Create("b1", b->GetTransform())->AddComponent<Probe>();
  Probe* hidden = GameObject::Create("hidden")->AddComponent<Probe>();
  hidden->GetGameObject()->SetActive(false);
  Probe* kept = GameObject::Create("kept")->AddComponent<Probe>();
  DontDestroyOnLoad(kept->GetGameObject());
  Probe* c = GameObject::Create("c")->AddComponent<Probe>();
  // The search goes depth first, so b1 takes the place of its parent b, between a and c. The kept
  // object was created before c but comes last, because objects kept over scene changes follow
  // those of the scene.
  EXPECT_EQ(FindObjectsOfType<Probe>(), (std::vector<Probe*>{a, bChild, c, kept}));
  // Passing true adds the probe on the inactive object, which makes five: a, b1, hidden, c and
  // kept.
  EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 5u);
}

TEST(Transforms, ParentingKeepsOrReplacesTheWorldPose) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  parent->GetTransform()->SetPosition({10, 0, 0});
  parent->GetTransform()->SetEulerAngles({0, 90, 0});
  parent->GetTransform()->SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("child");
  child->GetTransform()->SetPosition({10, 0, 5});

  // With true the world pose stays, so the local values have to make up for the parent: under a
  // scale of 2 the child's local scale becomes 1 / 2 = 0.5.
  child->GetTransform()->SetParent(parent->GetTransform(), true);
  Vector3 world1 = child->GetTransform()->GetPosition();
  EXPECT_NEAR(world1.x, 10, 1e-4);
  EXPECT_NEAR(world1.z, 5, 1e-4);
  EXPECT_NEAR(child->GetTransform()->GetLocalScale().x, 0.5f, 1e-5);

  GameObject* other = GameObject::Create("other");
  other->GetTransform()->SetLocalPosition({0, 0, 1});
  other->GetTransform()->SetParent(parent->GetTransform(), false);
  // Local values kept: (0,0,1) scaled by 2 and turned 90 degrees about y lands at +x.
  Vector3 p = other->GetTransform()->GetPosition();
  // The local offset of 1 becomes 2 through the parent's scale, and the parent stands at x = 10,
  // so 10 + 2 = 12.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  EXPECT_EQ(parent->GetTransform()->Find("other"), other->GetTransform());
}

TEST(Transforms, FollowTheLeftHandedConventions) {
  // A +90 degree turn about +x takes +y to +z and +z to -y.
  Quaternion q = math::Euler(90, 0, 0);
  Vector3 y = q * Vector3(0, 1, 0), z = q * Vector3(0, 0, 1);
  EXPECT_NEAR(y.z, 1, 1e-5);
  EXPECT_NEAR(z.y, -1, 1e-5);
  // Euler angles round-trip, z then x then y.
  Vector3 e(30, 200, 45);
  // Several angle triples can describe the same rotation, so the numbers are not compared. The
  // angles are turned back into a rotation, and the angle between the two rotations must be close
  // to zero.
  Vector3 back = math::EulerAngles(math::Euler(e));
  Quaternion again = math::Euler(back);
  EXPECT_LT(math::Angle(again, math::Euler(e)), 0.01f);
  // Halves round to even.
  EXPECT_EQ(math::RoundToInt(2.5f), 2);
  EXPECT_EQ(math::RoundToInt(3.5f), 4);
  // -0.5 lies midway between -1 and 0, and 0 is the even one.
  EXPECT_EQ(math::RoundToInt(-0.5f), 0);
}

TEST(RandomGenerator, RepeatsForTheSameSeedAndKeepsItsRanges) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 3));
  // Seeding again with the same number must restart the sequence, so the 50 draws match one by
  // one.
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3) << "integer ranges exclude the upper end";
  }
  for (int i = 0; i < 200; ++i) {
    float f = Random::Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    // The float range accepts its upper end, unlike the integer range above, where 3 is excluded.
    EXPECT_LE(f, 2.0f);
  }
}

TEST(Cameras, ScreenPointsRoundTripThroughTheWorld) {
  World world;
  Screen::SetSize(540, 960);
  GameObject* o = GameObject::Create("Main Camera");
  o->SetTag("MainCamera");
  o->GetTransform()->SetPosition({0, 0, -10});
  // Ten units behind the origin and unrotated, the camera looks along +z, so the origin has depth
  // 10 and falls on the middle of the 540 by 960 screen, at (270, 480).
  auto* cam = o->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), cam);
  // The centre of the view looks at the origin; +x is to the right.
  Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 270);
  // The z of a screen point is the distance in front of the camera: 10 from z = -10 lands on the
  // plane z = 0.
  Vector3 back = cam->ScreenToWorldPoint({400, 700, 10});
  EXPECT_NEAR(back.z, 0, 1e-3);
  Vector3 again = cam->WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, 400, 1e-2);
  EXPECT_NEAR(again.y, 700, 1e-2);
  Ray ray = cam->ScreenPointToRay({270, 480});
  EXPECT_NEAR(ray.direction.z, 1, 1e-5);
  cam->orthographic = true;
  // Screen y grows upwards, so 960 is the top edge. orthographicSize is half the height of the
  // view, and the camera is at y = 0, so the top edge lies exactly that high.
  Vector3 top = cam->ScreenToWorldPoint({270, 960, 10});
  EXPECT_NEAR(top.y, cam->orthographicSize, 1e-4);
}

// Camera::Main keeps its answer between changes to the hierarchy: each change
// that can make another camera the main one must be seen at the next call.
TEST(Cameras, MainFollowsEveryChangeThatCanMoveIt) {
  // A case makes one change to a fresh world and names the object whose camera must be found
  // afterwards.
  struct Case {
    const char* change;
    std::function<void(GameObject* first, GameObject* second, GameObject* holder)> apply;
    const char* expected;  // the object whose camera is then the main one, or "" for none
  };
  // The main camera is the first active, enabled and tagged one in hierarchy order. A change can
  // therefore take A out of the running, or alter the order: B moved to the front, A moved behind
  // the scene's objects by DontDestroyOnLoad, or a camera put on Holder, which precedes both.
  const Case cases[] = {
      {"first camera disabled", [](GameObject* a, GameObject*, GameObject*) { a->GetComponent<Camera>()->SetEnabled(false); }, "B"},
      {"first object deactivated", [](GameObject* a, GameObject*, GameObject*) { a->SetActive(false); }, "B"},
      {"first retagged", [](GameObject* a, GameObject*, GameObject*) { a->SetTag("Untagged"); }, "B"},
      {"second moved first", [](GameObject*, GameObject* b, GameObject*) { b->GetTransform()->SetAsFirstSibling(); }, "B"},
      {"first moved under an inactive object",
       [](GameObject* a, GameObject*, GameObject* holder) {
         // A stays active itself; being under an inactive parent is what rules its camera out.
         holder->SetActive(false);
         a->GetTransform()->SetParent(holder->GetTransform());
       },
       "B"},
      {"first kept over scene changes", [](GameObject* a, GameObject*, GameObject*) { DontDestroyOnLoad(a); }, "B"},
      {"a camera added before both", [](GameObject*, GameObject*, GameObject* holder) { holder->AddComponent<Camera>(); }, "Holder"},
      {"first destroyed",
       [](GameObject* a, GameObject*, GameObject*) {
         // Destroy takes effect at the end of a frame, so a step is needed before A's camera is
         // gone.
         Destroy(a);
         World::Current().Step(0.02);
       },
       "B"},
      {"both untagged",
       [](GameObject* a, GameObject* b, GameObject*) {
         a->SetTag("Untagged");
         b->SetTag("Untagged");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Created inside the loop, so no object or tag from one case carries over to the next.
    World world;
    GameObject* holder = GameObject::Create("Holder");
    // Tagged but without a camera, Holder does not count as main until the case that adds one.
    holder->SetTag("MainCamera");
    GameObject* a = GameObject::Create("A");
    a->SetTag("MainCamera");
    a->AddComponent<Camera>();
    GameObject* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    b->AddComponent<Camera>();
    // Makes Camera::Main settle on A before the change, so that an answer kept too long would be
    // caught.
    ASSERT_EQ(Camera::Main(), a->GetComponent<Camera>());
    ASSERT_EQ(Camera::Main(), a->GetComponent<Camera>());  // asked again: the kept answer
    c.apply(a, b, holder);
    Camera* main = Camera::Main();
    // No main camera is turned into an empty name, which is how the table writes "none".
    EXPECT_EQ(main ? main->GetGameObject()->GetName() : std::string(), c.expected);
  }
}

TEST(TestEnvironment, ReachesEveryTest) {
  // Rendering and audio tests rely on these; a build-script slip once dropped all but the first.
  // Run by hand without any of them, there is nothing to check; a partial set is the fault.
  const char* names[] = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "MESA_SHADER_CACHE_DISABLE", "DOODLEWICK_ASSETS"};
  int present = 0;
  // Adds 1 for each variable that is set. With 0 the test is skipped; with 3 of 4 it goes on, and
  // the loop below reports the missing one by name.
  for (const char* name : names) present += std::getenv(name) != nullptr;
  if (present == 0) GTEST_SKIP() << "not started by the test runner";
  for (const char* name : names) EXPECT_NE(std::getenv(name), nullptr) << name;
}
