#pragma once
// Shared pieces of the physics tests: a world that fails on unexpected
// warnings, scene builders, a component that records contact calls, and a
// temporary content folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

namespace phystest {

using namespace engine;

constexpr double DT = 0.02;

// Records every contact and trigger call as "Kind:OtherObjectName".
class ContactLog : public Component {
 public:
  std::vector<std::string> calls;
  std::vector<Collision> enters;

  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("Enter:" + c.gameObject->GetName());
    enters.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { calls.push_back("Stay:" + c.gameObject->GetName()); }
  void OnCollisionExit(const Collision& c) override { calls.push_back("Exit:" + c.gameObject->GetName()); }
  void OnTriggerEnter(Collider* other) override { calls.push_back("TriggerEnter:" + other->GetGameObject()->GetName()); }
  void OnTriggerStay(Collider* other) override { calls.push_back("TriggerStay:" + other->GetGameObject()->GetName()); }
  void OnTriggerExit(Collider* other) override { calls.push_back("TriggerExit:" + other->GetGameObject()->GetName()); }

  int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
  // The calls with repeats folded: {"Enter:Floor", "Stay:Floor", "Exit:Floor"}.
  std::vector<std::string> Distinct() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (out.empty() || out.back() != c) out.push_back(c);
    return out;
  }
};

// A fresh world per test; any warning logged and not expected fails the test.
class PhysicsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
        << "unexpected warning: " << log.AtLeast(platform::log::Level::Warning).front();
  }
  void Run(int steps) { world.Run(steps, DT); }

  platform::log::Capture log;
  World world;
};

// A static box whose top face is at `top`.
inline GameObject* MakeFloor(float top = 0.0f, Vector3 size = {40, 1, 40}, const std::string& name = "Floor") {
  GameObject* o = GameObject::Create(name);
  o->GetTransform()->SetPosition({0, top - size.y * 0.5f, 0});
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

inline GameObject* MakeBall(Vector3 position, const std::string& name = "Ball", bool body = true, float radius = 0.5f) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform()->SetPosition(position);
  o->AddComponent<SphereCollider>()->radius = radius;
  if (body) o->AddComponent<Rigidbody>();
  return o;
}

inline GameObject* MakeBox(Vector3 position, Vector3 size, const std::string& name = "Box") {
  GameObject* o = GameObject::Create(name);
  o->GetTransform()->SetPosition(position);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

using testsupport::ContentFolder;

}  // namespace phystest
