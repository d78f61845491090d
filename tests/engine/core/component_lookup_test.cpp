/*
 * Checks that component lookup by type also finds derived classes and interfaces outside the
 * Component tree. A small class tree is attached to game objects and queried by base, exact and
 * sibling types, first on one object, then through children, parents and the whole scene. Results
 * are compared by pointer and order, so the right type on the wrong instance still fails.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;

namespace {

struct Shape : Component {};
struct Round : Shape {};
struct Ball : Round {};
struct Cube : Shape {};
struct Unrelated : Component {};
// An interface outside the Component tree, reached by a cross-cast.
struct Bouncy {
  virtual ~Bouncy() = default;
  virtual int Bounces() const = 0;
};
// Bouncy is the second base, so its part of a Spring normally lies at another address than the
// Component part; a lookup that merely reinterpreted the pointer would fail.
struct Spring : Cube, Bouncy {
  int Bounces() const override { return 3; }
};

}  // namespace

// The lookup table is filled per (asked type, class) pair on first use, so
// each case asks in an order where a stale or shared entry would answer wrongly.
TEST(ComponentLookup, FindsTheClassAndEveryClassDerivedFromIt) {
  World world;
  GameObject* o = GameObject::Create("o");
  auto* unrelated = o->AddComponent<Unrelated>();
  auto* ball = o->AddComponent<Ball>();
  auto* spring = o->AddComponent<Spring>();

  EXPECT_EQ(o->GetComponent<Ball>(), ball);
  EXPECT_EQ(o->GetComponent<Round>(), ball);
  EXPECT_EQ(o->GetComponent<Shape>(), ball) << "the first match in component order";
  EXPECT_EQ(o->GetComponent<Cube>(), spring);
  EXPECT_EQ(o->GetComponent<Unrelated>(), unrelated);
  // The transform is itself a component and precedes the added ones.
  EXPECT_EQ(o->GetComponent<Component>(), o->GetTransform());

  EXPECT_EQ(o->GetComponents<Shape>(), (std::vector<Shape*>{ball, spring}));
  EXPECT_EQ(o->GetComponents<Round>(), (std::vector<Round*>{ball}));

  Bouncy* bouncy = o->GetComponent<Bouncy>();
  ASSERT_NE(bouncy, nullptr);
  EXPECT_EQ(bouncy->Bounces(), 3);
  EXPECT_EQ(bouncy, static_cast<Bouncy*>(spring)) << "a cross-cast lands on the interface's own address";

  GameObject* other = GameObject::Create("other");
  other->AddComponent<Cube>();
  // Round and Cube share only the base Shape. The earlier hits for Ball and Spring must not answer
  // for this Cube.
  EXPECT_EQ(other->GetComponent<Round>(), nullptr) << "a sibling class is not a match";
  EXPECT_EQ(other->GetComponent<Bouncy>(), nullptr) << "nor is a base's other derived class";
  EXPECT_EQ(other->GetComponent<Ball>(), nullptr);
}

TEST(ComponentLookup, FindsDerivedComponentsAcrossTheSceneAndSkipsDestroyedOnes) {
  World world;
  GameObject* a = GameObject::Create("a");
  auto* first = a->AddComponent<Round>();
  GameObject* b = GameObject::Create("b", a->GetTransform());
  auto* second = b->AddComponent<Ball>();
  GameObject::Create("c")->AddComponent<Cube>();

  EXPECT_EQ(FindObjectsOfType<Round>(), (std::vector<Round*>{first, second}));
  EXPECT_EQ(a->GetComponentInChildren<Ball>(), second);
  // The search begins at the object itself, so b's own Ball wins over the Round on its parent.
  EXPECT_EQ(b->GetComponentInParent<Round>(), second);

  Destroy(second);
  world.Step(0.01);
  EXPECT_EQ(FindObjectsOfType<Round>(), (std::vector<Round*>{first}));
  // With its Ball gone, b has no match left and the search climbs to a.
  EXPECT_EQ(b->GetComponentInParent<Round>(), first);
}
