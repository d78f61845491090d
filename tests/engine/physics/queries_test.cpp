/*
 * Checks what raycasts and sphere overlaps return, in which order, which layers and triggers they
 * take in, and that they see scene changes made since the last step or query. SetUp places three
 * boxes without bodies in a row, so a ray from the origin along +x meets their faces at 1.5, 4.5
 * and 7.5 m. Names turns the hits into object names that tests compare as ordered lists. Tests
 * that need motion add a ball with gravity off, so it stays put until it is moved or given a
 * velocity.
 */
#include <functional>

#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

// The middle box has this layer to itself among the three, so one mask bit can single it out or
// leave it out.
constexpr int ITEM_LAYER = 10;

// Three unit boxes along +x at 2, 5 and 8; the middle one on the item layer.
class Queries : public PhysicsTest {
 protected:
  // The order of creation matters: OverlapSphere lists colliders in the order they were enabled.
  void SetUp() override {
    near_ = MakeBox({2, 0, 0}, {1, 1, 1}, "Near");
    middle_ = MakeBox({5, 0, 0}, {1, 1, 1}, "Middle");
    middle_->SetLayer(ITEM_LAYER);
    far_ = MakeBox({8, 0, 0}, {1, 1, 1}, "Far");
  }
  // Keeps the order of the hits, so a comparison checks the sorting as well. The name comes from
  // the collider's own object, because a hit's transform is the body's when the collider has one.
  std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->GetGameObject()->GetName());
    return out;
  }
  GameObject* near_ = nullptr;
  GameObject* middle_ = nullptr;
  GameObject* far_ = nullptr;
};

}  // namespace

TEST_F(Queries, RaycastFindsTheNearestHit) {
  RaycastHit hit;
  // The ray runs 0.2 above the box centres, so point.y shows that the hit point lies on the ray.
  ASSERT_TRUE(Physics::Raycast({0, 0.2f, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, near_->GetComponent<Collider>());
  EXPECT_EQ(hit.transform, near_->GetTransform());
  EXPECT_EQ(hit.gameObject, near_);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.2f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 1.4f)) << "short of the first box";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no ray";
  // The ray starts at the centre of Near and nothing else lies above it, so a hit could only be
  // that box.
  EXPECT_FALSE(Physics::Raycast({2, 0, 0}, {0, 1, 0}, hit)) << "a ray does not hit what it starts inside";
}

TEST_F(Queries, RaycastAllSortsNearestFirstAndFollowsTheLayerMask) {
  struct Case {
    uint32_t mask;
    std::vector<std::string> expected;
  };
  // Bit n of the mask stands for layer n, so a mask of 0 selects nothing. The names are listed as
  // seen from the origin.
  const Case cases[] = {
      {DEFAULT_RAYCAST_LAYERS, {"Near", "Middle", "Far"}},
      {~(1u << ITEM_LAYER), {"Near", "Far"}},
      {1u << ITEM_LAYER, {"Middle"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    // From the far side too, so the order is by distance and not by creation.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, c.mask)), c.expected) << c.mask;
    // From x = 10 the faces are met at 1.5 m for Far, 4.5 m for Middle and 7.5 m for Near, the
    // same list backwards.
    std::vector<std::string> reversed(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Names(Physics::RaycastAll({10, 0, 0}, {-1, 0, 0}, 100, c.mask)), reversed) << c.mask;
  }
  const auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 7.5f, 1e-3f);
  // 6 m gets past Middle's face at 4.5 but not as far as Far's at 7.5.
  EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 6.0f)), (std::vector<std::string>{"Near", "Middle"}));
}

TEST_F(Queries, TriggersAreHitAsTheWorldSettingOrTheCallSays) {
  middle_->GetComponent<Collider>()->isTrigger = true;
  struct Case {
    bool global;
    QueryTriggerInteraction call;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, QueryTriggerInteraction::UseGlobal, {"Near", "Middle", "Far"}},
      {false, QueryTriggerInteraction::UseGlobal, {"Near", "Far"}},
      {false, QueryTriggerInteraction::Collide, {"Near", "Middle", "Far"}},
      {true, QueryTriggerInteraction::Ignore, {"Near", "Far"}},
  };
  EXPECT_TRUE(Physics::QueriesHitTriggers()) << "on by default";
  // The call's own choice wins over the world setting; only UseGlobal falls back to it.
  for (const Case& c : cases) {
    Physics::SetQueriesHitTriggers(c.global);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100, ALL_LAYERS, c.call)), c.expected);
    // This small sphere lies wholly inside Middle, so it finds one collider when the trigger
    // counts, which is when three names are expected, and otherwise none.
    const auto overlaps = Physics::OverlapSphere({5, 0, 0}, 0.2f, ALL_LAYERS, c.call);
    EXPECT_EQ(overlaps.size(), c.expected.size() == 3 ? 1u : 0u);
  }
}

TEST_F(Queries, RaycastSeesMovedAndNewCollidersAtOnce) {
  // No step runs in this test, so the queries themselves have to pick up the move, the new box and
  // the disabling.
  near_->GetTransform()->SetPosition({2, 5, 0});
  GameObject* added = MakeBox({1, 0, 0}, {0.5f, 0.5f, 0.5f}, "Added");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject, added);
  added->GetComponent<Collider>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.gameObject, middle_) << "the near box moved out of the way";
}

TEST_F(Queries, RaycastFindsABodyTeleportedSinceTheLastStep) {
  GameObject* ball = MakeBall({0, 10, 0});
  ball->GetComponent<Rigidbody>()->useGravity = false;
  // Steps the ball at its old place first, so an answer based on the last step would miss the
  // teleport below.
  Run(2);
  RaycastHit hit;
  ASSERT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 5));
  ball->GetTransform()->SetPosition({0, 0, -3});  // between two queries, no step
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject, ball);
  // The ball's near side is at z = -3.5, which is 6.5 m from the start at -10.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

TEST_F(Queries, HitOnABodysChildNamesTheChildColliderAndTheBody) {
  GameObject* body = GameObject::Create("Body");
  body->GetTransform()->SetPosition({0, 5, 0});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  GameObject* left = GameObject::Create("Left", body->GetTransform());
  left->GetTransform()->SetLocalPosition({-1, 0, 0});
  // The colliders sit on the children and the body on the parent. A hit must name the child in
  // collider, but the parent in rigidbody and transform.
  left->AddComponent<BoxCollider>();
  GameObject* right = GameObject::Create("Right", body->GetTransform());
  right->GetTransform()->SetLocalPosition({1, 0, 0});
  right->AddComponent<SphereCollider>();
  right->SetLayer(ITEM_LAYER);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 0, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider, right->GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, body->GetTransform());
  // Right's sphere is centred at y = 5 with a radius of 0.5, so its underside is 4.5 m above the
  // start.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Only Right is on the item layer. Its parent's layer would pass this mask, so a hit here would
  // mean that the body's layer had been used.
  EXPECT_FALSE(Physics::Raycast({1, 0, 0}, {0, 1, 0}, hit, 100, ~(1u << ITEM_LAYER)))
      << "the child's own layer counts";
  ASSERT_TRUE(Physics::Raycast({-1, 0, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider, left->GetComponent<Collider>());
}

TEST_F(Queries, TextureCoordinatesMatchTheGeneratedMeshes) {
  MakeBox({0, 10, 0}, {2, 2, 2}, "Cube");
  MakeBall({0, 20, 0}, "Sphere", false);
  struct Case {
    Vector3 origin, direction;
    Vector2 expected;
  };
  // For the first case, u = 0.5 + 0.5 / 2 = 0.75 and v = 0.5 - 0.5 / 2 = 0.25. On the sphere, the
  // -x side is half way round from +x, so u is 0.5, and the -z side is three quarters round, so u
  // is 0.75.
  const Case cases[] = {
      // The cube's front (-z) face: right is +x, up is +y; a point at (+0.5, -0.5) of a 2 m box.
      {{0.5f, 9.5f, -5}, {0, 0, 1}, {0.75f, 0.25f}},
      // Its top face: up is +z.
      {{-0.5f, 15, 0.5f}, {0, -1, 0}, {0.25f, 0.75f}},
      // The sphere: u runs from +x toward +z, v from the bottom pole.
      {{-5, 20, 0}, {1, 0, 0}, {0.5f, 0.5f}},
      {{0, 20, -5}, {0, 0, 1}, {0.75f, 0.5f}},
      {{0, 25, 0}, {0, -1, 0}, {0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit, 100, ALL_LAYERS));
    EXPECT_NEAR(hit.textureCoord.x, c.expected.x, 2e-3f) << hit.gameObject->GetName() << " " << c.origin.x;
    EXPECT_NEAR(hit.textureCoord.y, c.expected.y, 2e-3f) << hit.gameObject->GetName() << " " << c.origin.x;
  }
}

TEST_F(Queries, OverlapSphereListsWhatTouchesOrLiesInside) {
  MakeBall({5, 0, 3}, "Inside", false, 0.1f);
  struct Case {
    Vector3 center;
    float radius;
    uint32_t mask;
    std::vector<std::string> expected;  // in order of enabling
  };
  // In the first case Middle's face is 1 m away and the ball's centre 1.5 m, both within 2 m,
  // while Near is 2.5 m off. In the fourth, the facing sides of Near and Middle are each 1 m from
  // the centre, just inside 1.1.
  const Case cases[] = {
      {{5, 0, 1.5f}, 2.0f, ALL_LAYERS, {"Middle", "Inside"}},
      {{5, 0, 1.5f}, 2.0f, ~(1u << ITEM_LAYER), {"Inside"}},
      {{5, 0, 3}, 0.5f, ALL_LAYERS, {"Inside"}},
      {{3.5f, 0, 0}, 1.1f, ALL_LAYERS, {"Near", "Middle"}},
      {{0, 10, 0}, 3.0f, ALL_LAYERS, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (Collider* col : Physics::OverlapSphere(c.center, c.radius, c.mask)) names.push_back(col->GetGameObject()->GetName());
    EXPECT_EQ(names, c.expected) << c.center.x << "," << c.center.z << " r " << c.radius;
  }
}

TEST_F(Queries, QueriesFollowBodiesThatMovedInTheStep) {
  GameObject* ball = MakeBall({-20, 0, 0}, "Ball");
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({0, 0, 50});
  Run(10);  // 10 m along z: far outside its box of the step before
  RaycastHit hit;
  // The ray starts at the centre of the ball's old place. As rays skip what they start inside, an
  // answer from the old position would be a miss.
  ASSERT_TRUE(Physics::Raycast({-20, 0, 0}, {0, 0, 1}, hit, 100, ALL_LAYERS));
  EXPECT_EQ(hit.gameObject, ball);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-2f);
}

// The same ray asked twice around a change: the second answer must see it,
// whatever kind of change it was.
TEST_F(Queries, RaycastAllAskedAgainSeesWhatChangedInBetween) {
  GameObject* ball = MakeBall({3.5f, 1, 0}, "Ball");  // just above the ray
  ball->GetComponent<Rigidbody>()->useGravity = false;
  // Filled in by the case that adds the box. The box then stays in the world, and the reset
  // switches it off for later cases.
  GameObject* added = nullptr;
  struct Case {
    const char* change;
    std::function<void()> apply;
    std::vector<std::string> expected;
  };
  // The changes capture by reference, so they act on the objects as they are when the case runs,
  // not when the table is built.
  const std::vector<Case> cases = {
      {"nothing", [] {}, {"Near", "Middle", "Far"}},
      {"a collider moved away", [&] { near_->GetTransform()->SetPosition({2, 5, 0}); }, {"Middle", "Far"}},
      {"a collider added", [&] { added = MakeBox({1, 0, 0}, {0.5f, 0.5f, 0.5f}, "Added"); }, {"Added", "Near", "Middle", "Far"}},
      {"a collider disabled", [&] { near_->GetComponent<Collider>()->SetEnabled(false); }, {"Middle", "Far"}},
      {"a layer the ray ignores", [&] { near_->SetLayer(2); }, {"Middle", "Far"}},
      {"a trigger the query skips",
       [&] {
         near_->GetComponent<Collider>()->isTrigger = true;
         Physics::SetQueriesHitTriggers(false);
       },
       {"Middle", "Far"}},
      {"a body teleported into the ray", [&] { ball->GetTransform()->SetPosition({3.5f, 0, 0}); },
       {"Near", "Ball", "Middle", "Far"}},
      {"a body moved by the step",
       [&] {
         ball->GetComponent<Rigidbody>()->SetVelocity({0, -50, 0});
         Run(1);  // 1 m down: onto the ray
       },
       {"Near", "Ball", "Middle", "Far"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Back to the three boxes in a row, the ball just above the ray.
    for (GameObject* o : {near_, middle_, far_}) {
      // Undoes whatever the previous case did, so that cases can be added or reordered without
      // affecting each other.
      o->GetComponent<Collider>()->SetEnabled(true);
      o->GetComponent<Collider>()->isTrigger = false;
    }
    near_->GetTransform()->SetPosition({2, 0, 0});
    near_->SetLayer(0);
    Physics::SetQueriesHitTriggers(true);
    ball->GetTransform()->SetPosition({3.5f, 1, 0});
    // Without this, a case that runs steps after the velocity case would start with a moving ball.
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    if (added) added->GetComponent<Collider>()->SetEnabled(false);

    // This first query is part of the test: it lets an answer be kept from before the change,
    // which the identical second query must not repeat.
    const std::vector<std::string> before = Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100));
    EXPECT_EQ(before, (std::vector<std::string>{"Near", "Middle", "Far"}));
    c.apply();
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100)), c.expected);
  }
}
