/*
 * Checks two pools that lend out items and take them back: Pool, which makes plain objects, and
 * TemplatePool, which clones a scene object. Both reset an item on its return and reuse free items
 * before making new ones. The items count their resets, and OnItemCreated counts creations, so the
 * tests can tell reuse from a new item.
 */
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "src/games/framework/framework.h"

using namespace engine;

namespace {

// Reset clears dirty but leaves id alone, so an item can still be recognised after it has been
// through the pool.
struct Plate : BaseGame::IPoolItem {
  int id = 0;
  int resets = 0;
  bool dirty = false;
  void Reset() override {
    ++resets;
    dirty = false;
  }
};

class Coin : public Component, public BaseGame::IPoolItem {
 public:
  int resets = 0;
  void Reset() override { ++resets; }
};

}  // namespace

// Copies of live objects carry registered components only.
DW_REGISTER_COMPONENT(Coin, "PoolTest.Coin") {}

TEST(Pool, MakesItemsOnlyWhenEmptyAndHandsBackTheLastReturnedFirst) {
  BaseGame::Pool<Plate> pool;
  int created = 0;
  pool.OnItemCreated = [&](Plate* p) { p->id = ++created; };

  Plate* a = pool.GetItem();
  Plate* b = pool.GetItem();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(created, 2);

  a->dirty = b->dirty = true;
  // Returned in the order a, b and handed out as b, a: the free items work as a stack.
  pool.ReturnItem(a);
  pool.ReturnItem(b);
  EXPECT_FALSE(a->dirty) << "returning resets the item";
  EXPECT_EQ(pool.FreeCount(), 2);
  EXPECT_EQ(pool.GetItem(), b);
  EXPECT_EQ(pool.GetItem(), a);
  EXPECT_EQ(created, 2) << "free items are reused before a new one is made";
  EXPECT_EQ(pool.GetItem()->id, 3);
}

TEST(Pool, RefusesAnItemReturnedTwice) {
  BaseGame::Pool<Plate> pool;
  Plate* a = pool.GetItem();
  pool.ReturnItem(a);
  platform::log::Capture capture;
  // The second return is refused with a warning and a null is ignored: neither adds a reset or a
  // free entry.
  pool.ReturnItem(a);
  pool.ReturnItem(nullptr);
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(pool.FreeCount(), 1);
  EXPECT_TRUE(capture.Contains("Pool: an item was returned twice"));
  EXPECT_EQ(pool.GetItem(), a);
  EXPECT_NE(pool.GetItem(), a) << "one item is never handed to two users";
}

TEST(TemplatePool, CopiesTheTemplateUnderItsParentAndSkipsDestroyedFreeItems) {
  World world;
  GameObject* templ = GameObject::Create("Coin");
  templ->AddComponent<Coin>();
  Transform* parent = GameObject::Create("Coins")->GetTransform();
  BaseGame::TemplatePool<Coin> pool(templ, parent);
  int created = 0;
  pool.OnItemCreated = [&](Coin*) { ++created; };

  Coin* a = pool.GetItem();
  ASSERT_TRUE(a);
  // The template itself stays out of circulation, and even the first item is a copy.
  EXPECT_NE(a, templ->GetComponent<Coin>());
  EXPECT_EQ(a->GetGameObject()->GetName(), "Coin(Clone)");
  EXPECT_EQ(a->GetTransform()->GetParent(), parent);
  pool.ReturnItem(a);
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(pool.GetItem(), a);

  // A free item destroyed meanwhile is never handed out again.
  pool.ReturnItem(a);
  // The pool still holds this item as free. It must notice the loss, count 0 free items and clone
  // a second coin.
  DestroyImmediate(a->GetGameObject());
  EXPECT_EQ(pool.FreeCount(), 0);
  Coin* c = pool.GetItem();
  ASSERT_TRUE(c);
  EXPECT_EQ(created, 2);
}

TEST(TemplatePool, TemplateWithoutThePooledComponentGivesNothing) {
  World world;
  platform::log::Capture capture;
  GameObject* bare = GameObject::Create("Bare");
  BaseGame::TemplatePool<Coin> pool(bare, nullptr);
  EXPECT_EQ(pool.GetItem(), nullptr);
  EXPECT_TRUE(capture.Contains("Pool: template Bare has no component"));
  // The pool does not own its template, so a later request has to cope with its loss: it returns
  // null and logs a different message.
  DestroyImmediate(bare);
  EXPECT_EQ(pool.GetItem(), nullptr);
  EXPECT_TRUE(capture.Contains("Pool: the template of this pool no longer exists"));
}
