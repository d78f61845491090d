/*
 * Reduces a world to one hash per object and one for the whole frame, so two runs can be compared
 * step by step. HashWorld feeds a single running hasher with the clock, then the input, then the
 * scenes depth first. Each entry is hashed on its own, and its path and result go into the running
 * hasher as well as the list. Visiting order is therefore part of the total: the same objects in
 * another sibling order give another hash.
 */
#include "app/replay_state.h"

#include <cstring>
#include <unordered_map>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/games/framework/framework.h"

namespace app {
namespace {

// FNV-1a: stable across runs and builds, which std::hash does not promise.
struct Hasher {
  uint64_t value = 1469598103934665603ull;
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value ^= p[i];
      value *= 1099511628211ull;
    }
  }
  // Hashes the raw bytes of v, so T must have no padding, whose bytes are unspecified. Floats go
  // through Float instead.
  template <class T>
  void Plain(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Float(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same state
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Plain(bits);
  }
  void Vector(engine::Vector3 v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Text(const std::string& s) {
    // The length goes first so neighbouring texts cannot run together: "ab" then "c" differs from
    // "a" then "bc".
    Plain(s.size());
    Bytes(s.data(), s.size());
  }
};

// Uses local values, so moving a parent changes the parent's entry but not its children's. A
// missing component adds nothing.
uint64_t HashObject(engine::GameObject& object) {
  Hasher h;
  h.Text(object.GetName());
  h.Plain(object.IsActiveSelf());
  engine::Transform* t = object.GetTransform();
  h.Vector(t->GetLocalPosition());
  engine::Quaternion q = t->GetLocalRotation();
  h.Float(q.x);
  h.Float(q.y);
  h.Float(q.z);
  h.Float(q.w);
  h.Vector(t->GetLocalScale());
  if (auto* body = object.GetComponent<engine::Rigidbody>()) {
    h.Vector(body->GetVelocity());
    h.Vector(body->GetAngularVelocity());
  }
  if (auto* game = object.GetComponent<BaseGame::BaseGame>()) {
    h.Plain(static_cast<int>(game->GetRunState()));
    h.Plain(game->GetScore());
  }
  return h.value;
}

// path is one buffer shared by the whole recursion: each child appends its name and the parent
// cuts it back to base afterwards.
void Walk(engine::GameObject& object, std::string& path, WorldState& out, Hasher& all) {
  uint64_t hash = HashObject(object);
  out.objects.push_back({path, hash});
  all.Text(path);
  all.Plain(hash);
  engine::Transform* t = object.GetTransform();
  std::unordered_map<std::string, int> seen;
  size_t base = path.size();
  for (int i = 0; i < t->GetChildCount(); ++i) {
    engine::GameObject* child = t->GetChild(i)->GetGameObject();
    if (!child || child->IsDestroyed()) continue;
    // Counted after the destroyed check, so dead siblings use up no number. Three live "Ball"
    // children become Ball, Ball#2 and Ball#3.
    int n = ++seen[child->GetName()];
    path += '/';
    path += child->GetName();
    if (n > 1) path += "#" + std::to_string(n);
    Walk(*child, path, out, all);
    path.resize(base);
  }
}

void WalkScene(const engine::Scene& scene, WorldState& out, Hasher& all) {
  std::unordered_map<std::string, int> seen;
  std::string path;
  for (engine::GameObject* root : scene.GetRootGameObjects()) {
    int n = ++seen[root->GetName()];
    path = scene.GetName() + "/" + root->GetName();
    if (n > 1) path += "#" + std::to_string(n);
    Walk(*root, path, out, all);
  }
}

// The input the frame applied, as entries named "Input/pointer ID" and
// "Input/keys": an edited or missing event shows in the frame it lands in.
void HashInput(engine::World& world, WorldState& out, Hasher& all) {
  engine::InputSystem* input = world.FindSystem<engine::InputSystem>();
  if (!input) return;
  auto add = [&](std::string path, uint64_t hash) {
    // Must come before the push_back below, which moves path away.
    all.Text(path);
    all.Plain(hash);
    out.objects.push_back({std::move(path), hash});
  };
  for (const engine::PointerFrame& f : input->Frames()) {
    Hasher h;
    h.Float(f.position.x);
    h.Float(f.position.y);
    h.Plain(f.pressed);
    h.Plain(f.released);
    h.Plain(f.canceled);
    h.Plain(f.held);
    add("Input/pointer " + std::to_string(f.id), h.value);
  }
  Hasher keys;
  for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
    const auto& b = input->Key(static_cast<engine::KeyCode>(k));
    keys.Plain(b.held);
    keys.Plain(b.down);
    keys.Plain(b.up);
  }
  keys.Text(input->Text());
  add("Input/keys", keys.value);
}

}  // namespace

WorldState HashWorld(engine::World& world) {
  WorldState out;
  Hasher all;
  const engine::World::Clock& clock = world.GetClock();
  // The clock enters only the total, so a clock difference changes out.hash while every object
  // entry can still match.
  all.Plain(clock.frameCount);
  all.Plain(clock.time);
  HashInput(world, out, all);
  for (const auto& scene : world.Scenes()) WalkScene(*scene, out, all);
  WalkScene(world.PersistentScene(), out, all);
  out.hash = all.value;
  return out;
}

}  // namespace app
