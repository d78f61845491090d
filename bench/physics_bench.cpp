// 200 spheres settling in a box for 300 fixed steps of 0.02 s: once through
// the engine (components, World::Step, sync and contact walk included) and
// once on Bullet alone with the same world settings, to price the engine's
// share of a physics step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics.h"

namespace {

constexpr int STEPS = 300;
constexpr float DT = 0.02f;
constexpr float RADIUS = 0.5f;
constexpr float HALF_WIDTH = 3.0f;  // inside of the box

struct Box {
  btVector3 center, half;
};

// Floor and four walls.
std::vector<Box> Container() {
  const float h = HALF_WIDTH, wall = 0.5f, height = 6.0f;
  return {{{0, -0.5f, 0}, {h + 1, 0.5f, h + 1}},
          {{h + wall, height, 0}, {wall, height, h + 1}},
          {{-h - wall, height, 0}, {wall, height, h + 1}},
          {{0, height, h + wall}, {h + 1, height, wall}},
          {{0, height, -h - wall}, {h + 1, height, wall}}};
}

// Sphere starts: layers of a 5 x 5 grid with a fixed jitter, the same in both runs.
std::vector<btVector3> Starts(int count) {
  std::vector<btVector3> out;
  uint32_t state = 12345;
  auto jitter = [&state] {
    state = state * 1664525u + 1013904223u;
    return (float(state >> 8) / float(1u << 24) - 0.5f) * 0.2f;
  };
  for (int i = 0; i < count; ++i) {
    const int layer = i / 25, cell = i % 25;
    out.emplace_back(-2.4f + 1.2f * float(cell % 5) + jitter(), 1.0f + 1.1f * float(layer),
                     -2.4f + 1.2f * float(cell / 5) + jitter());
  }
  return out;
}

void BM_PhysicsPile_Engine(benchmark::State& state) {
  using namespace engine;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    for (const Box& b : Container()) {
      GameObject* o = GameObject::Create("Wall");
      o->GetTransform()->SetPosition({b.center.x(), b.center.y(), b.center.z()});
      o->AddComponent<BoxCollider>()->size = Vector3(b.half.x(), b.half.y(), b.half.z()) * 2.0f;
    }
    std::vector<Rigidbody*> bodies;
    for (const btVector3& p : Starts(count)) {
      GameObject* o = GameObject::Create("Ball");
      o->GetTransform()->SetPosition({p.x(), p.y(), p.z()});
      o->AddComponent<SphereCollider>()->radius = RADIUS;
      bodies.push_back(o->AddComponent<Rigidbody>());
    }
    world->Step(0);  // the scene is built before timing starts
    state.ResumeTiming();

    for (int i = 0; i < STEPS; ++i) world->Step(DT);

    state.PauseTiming();
    // Where the pile ended, to check both runs simulate alike.
    float height = 0;
    int awake = 0;
    for (Rigidbody* rb : bodies) {
      height += rb->GetPosition().y / float(count);
      awake += rb->IsSleeping() ? 0 : 1;
    }
    state.counters["meanHeight"] = height;
    state.counters["awake"] = awake;
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * STEPS);
}

void BM_PhysicsPile_RawBullet(benchmark::State& state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    // The engine's world settings.
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_splitImpulse = true;
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    // The engine averages friction 0.6 with 0.6; Bullet multiplies: sqrt(0.6) each gives the same.
    const float friction = std::sqrt(0.6f);
    // Angular drag 0.05 as a per-step factor 1 / (1 + 0.05 dt), in Bullet's damping form.
    const float angularDamping = 1.0f - std::pow(1.0f / (1.0f + 0.05f * DT), 1.0f / DT);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (const Box& b : Container()) {
      auto& shape = shapes.emplace_back(std::make_unique<btBoxShape>(b.half));
      auto& o = statics.emplace_back(std::make_unique<btCollisionObject>());
      o->setCollisionShape(shape.get());
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), b.center));
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      o->setFriction(friction);
      o->forceActivationState(ISLAND_SLEEPING);
      world.addCollisionObject(o.get());
    }
    btSphereShape sphere(RADIUS);
    btVector3 inertia;
    sphere.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const btVector3& p : Starts(count)) {
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &sphere, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), p);
      info.m_friction = friction;
      info.m_angularDamping = angularDamping;
      info.m_linearSleepingThreshold = 0.1f;
      info.m_angularSleepingThreshold = 0.3f;
      auto& body = bodies.emplace_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(body.get());
    }
    state.ResumeTiming();

    for (int i = 0; i < STEPS; ++i) world.stepSimulation(DT, 0, DT);

    state.PauseTiming();
    float height = 0;
    int awake = 0;
    for (auto& b : bodies) {
      height += b->getWorldTransform().getOrigin().y() / float(count);
      awake += b->getActivationState() == ISLAND_SLEEPING ? 0 : 1;
    }
    state.counters["meanHeight"] = height;
    state.counters["awake"] = awake;
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * STEPS);
}

}  // namespace

BENCHMARK(BM_PhysicsPile_Engine)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsPile_RawBullet)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
