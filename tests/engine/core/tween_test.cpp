/*
 * Advances tweens in 0.02 s frames and compares the values they write with what elapsed time and
 * easing should give. A tween is made for a target, adjusted by chained calls before the next
 * step, and then driven by the World. The target is also the key by which tweens are killed or
 * queried.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;

TEST(Tweens, EndExactlyAtTheTargetAndCallBackOnce) {
  World world;
  Transform* t = GameObject::Create("mover")->GetTransform();
  int completed = 0;
  Tweens::Move(t, {3, 1, 7}, 0.1f).OnComplete([&] { ++completed; });
  world.Step(0.02);
  EXPECT_GT(t->GetPosition().x, 0.0f) << "a tween starts on the frame it is made";
  // Runs well past the 0.1 s duration, so an overshoot or a second callback would show.
  world.Run(10, 0.02);
  EXPECT_EQ(t->GetPosition(), Vector3(3, 1, 7));
  EXPECT_EQ(completed, 1);
}

TEST(Tweens, EaseOutByDefaultLinearWhenAsked) {
  World world;
  Transform* a = GameObject::Create("a")->GetTransform();
  Transform* b = GameObject::Create("b")->GetTransform();
  Tweens::LocalMoveX(a, 1.0f, 1.0f);
  Tweens::LocalMoveX(b, 1.0f, 1.0f).SetEase(Ease::Linear);
  world.Run(25, 0.02);  // half way
  EXPECT_NEAR(b->GetLocalPosition().x, 0.5f, 1e-4);
  // Out-quad gives 1 - (1 - 0.5)^2 = 0.75.
  EXPECT_NEAR(a->GetLocalPosition().x, 0.75f, 1e-4);  // out-quad at one half
}

TEST(Tweens, DelayHoldsTheStartAndTheStartValueIsReadThen) {
  World world;
  Transform* t = GameObject::Create("t")->GetTransform();
  Tweens::LocalMoveY(t, 10.0f, 0.1f).SetDelay(0.1f).SetEase(Ease::Linear);
  world.Run(3, 0.02);
  t->SetLocalPosition({0, 5, 0});  // moved before the tween starts
  world.Run(3, 0.02);              // 0.12 s: started at 5, 20 % done
  // 5 + 0.2 x (10 - 5) = 6; a start value read at creation would give 2 instead.
  EXPECT_NEAR(t->GetLocalPosition().y, 6.0f, 1e-3);
}

TEST(Tweens, KillStopsWhereTheyAreOrCompletesAndDestroyedTargetsEndSilently) {
  World world;
  Transform* t = GameObject::Create("t")->GetTransform();
  int completed = 0;
  Tweens::Scale(t, 3.0f, 1.0f).OnComplete([&] { ++completed; });
  world.Run(10, 0.02);
  Vector3 mid = t->GetLocalScale();
  EXPECT_EQ(Tweens::Kill(t), 1);
  world.Run(10, 0.02);
  EXPECT_EQ(t->GetLocalScale(), mid);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(Tweens::IsTweening(t));

  Tweens::Scale(t, 2.0f, 1.0f).OnComplete([&] { ++completed; });
  // With true, the tween jumps to its end value and calls back at once, without a step.
  Tweens::Kill(t, true);
  EXPECT_EQ(t->GetLocalScale(), Vector3(2.0f));
  EXPECT_EQ(completed, 1);

  GameObject* doomed = GameObject::Create("doomed");
  Tweens::Move(doomed->GetTransform(), {1, 1, 1}, 0.5f).OnComplete([&] { ++completed; });
  Destroy(doomed);
  // 0.8 s is longer than the 0.5 s tween, so a callback for the destroyed target would have come
  // by now.
  world.Run(40, 0.02);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(world.GetTweens().ActiveCount(), 0u);
}

TEST(Tweens, ValueAndDelayCallOnTarget) {
  World world;
  GameObject* owner = GameObject::Create("owner");
  std::vector<float> seen;
  Tweens::Value(owner, 0.0f, 1.0f, 0.04f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  bool called = false;
  Tweens::Delay(owner, 0.05f, [&] { called = true; });
  world.Run(2, 0.02);
  // One value per frame, at 0.02 and 0.04 s; the start value 0 is not reported.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FALSE(called);
  // The 0.05 s delay falls between the second frame (0.04 s) and this third one (0.06 s).
  world.Step(0.02);
  EXPECT_TRUE(called);
}
