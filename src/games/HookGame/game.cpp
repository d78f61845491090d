/*
 * Builds the track and its rings from the level's segments, then turns the track, slides the rings
 * and settles the level. Awake lays the pieces and threads the rings at their path distances.
 * While the game runs, FixedUpdateGame lets Steer turn the track by the angles the pointer
 * handlers left, then hands the turn speed reached to SlideRings, which moves the threaded rings
 * and releases those past the tip. A ring that ends reports back through EndRing, which counts it
 * and decides win or loss. The rail body and the threaded rings are both placed from curRailAngle,
 * so they stay together.
 */
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/HookGame/HookGame.h"

namespace HookGame {

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float BURST_LIFE = 1.5f;
// The bowl's squash when a ring lands: wider and lower, then back.
const engine::Vector3 BOWL_SQUASH{1.12f, 0.86f, 1.12f};
// A whole bob takes 0.08 + 0.25 = 0.33; a ring landing sooner restarts it.
constexpr float SQUASH_TIME = 0.08f, RELAX_TIME = 0.25f;
}  // namespace

void Game::Awake() {
  GameBase::Awake();
  ringCount = 0;
  rings.clear();
  Rail* body = rail.Get();
  if (!body) {
    platform::log::Warning("Hook: " + GetGameObject()->GetName() + " has no rail; no track is built");
    return;
  }
  railRoot = body->GetTransform();
  float before = 0;  // path length of the pieces already laid
  track = rail::BuildTrack<StraightRailSegment, CurveRailSegment>(
      *this, railRoot.Get(), startCap.Get(), endCap.Get(), segments, startAngle,
      [this, &before](size_t index, RailSegment&, const rail::PieceFrame& frame) {
        // A ring's distance counts from its own piece, so the lengths already laid are added:
        // after a piece of length 2, a ring at 0.5 on the next one is threaded at 2.5.
        for (const RingData& ring : segments[index].ringData) {
          const rail::PathPoint at = frame.PointAt(ring.distance);
          SpawnRing(at.position, at.heading, before + ring.distance);
        }
        before += frame.Length();
      });
  // The rings were placed before the track's centring offset was known, so they are shifted by it
  // here, once the build has returned it.
  if (engine::Transform* root = ringRoot.Get()) {
    root->SetLocalPosition(railRoot->GetLocalPosition());
    for (int i = 0; i < root->GetChildCount(); ++i) {
      engine::Transform* child = root->GetChild(i);
      child->SetLocalPosition(child->GetLocalPosition() - engine::Vector3(track.offset, 0.0f));
    }
  }
  centerPosition = {railRoot->GetLocalPosition().x, railRoot->GetLocalPosition().y};
  // Runs after the build, so a target of 0 becomes the number of rings really spawned; a failed
  // spawn is not counted.
  if (targetRingCount == 0) targetRingCount = ringCount;
  // The game view shows the score against this.
  CompleteScore = targetRingCount;
}

void Game::SpawnRing(engine::Vector2 at, float heading, float distance) {
  engine::Transform* root = ringRoot.Get();
  engine::GameObject* object = ringPrefab && root ? engine::Instantiate(ringPrefab.Get(), root) : nullptr;
  Ring* ring = object ? object->GetComponent<Ring>() : nullptr;
  if (!ring) {
    platform::log::Warning("Hook: " + GetGameObject()->GetName() + " has no ring root or no ring template with a Ring");
    // A template without a Ring must not leave a stray object under the ring root.
    if (object) engine::Destroy(object);
    return;
  }
  object->GetTransform()->SetLocalPosition({at.x, at.y, 0.0f});
  object->GetTransform()->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, heading));
  AddObject(ring);
  ring->Thread(distance);
  rings.emplace_back(ring);
  ++ringCount;
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  isDragging = isTouchInside = false;
  ringEndCount = ringEndFailCount = 0;
  curRailAngle = 0;
  // Read before the change below, or the level's own gravity would be lost. Only the y part is
  // replaced.
  saveGravity = engine::Physics::GetGravity();
  worldChanges.SetGravity({saveGravity.x, GAME_GRAVITY, saveGravity.z});
}

void Game::EndGame(bool isRefresh) {
  // The framework's end puts saveGravity back through worldChanges.
  GameBase::EndGame(isRefresh);
}

void Game::FixedUpdateGame(float dt) {
  GameBase::FixedUpdateGame(dt);
  // The turn speed below divides by dt, so a zero step must stop here.
  if (!IsRunning() || dt <= 0) return;
  const float before = curRailAngle;
  Steer(dt);
  // Uses the turn the track really made, after the speed limit, not the finger's: 0.1 rad in a
  // 0.02 s step gives 5 rad/s.
  SlideRings(dt, (curRailAngle - before) / dt);
}

void Game::Steer(float dt) {
  if (!isDragging || !isTouchInside) return;
  // From 3.1 to -3.1 the plain difference is -6.2; the remainder makes it about 0.083, a small
  // turn onward.
  const float delta = std::remainder(dragAngle - lastDragAngle, 2.0f * PI);
  lastDragAngle = dragAngle;
  const float target = curRailAngle + delta;
  // At 10 rad/s and a 0.02 s step this is 0.2 rad, so a finger turn of 0.5 moves the track 0.2 and
  // loses 0.3.
  const float most = rotationMaxSpeed * dt;
  if (std::fabs(target - curRailAngle) <= most) curRailAngle = target;
  else curRailAngle += target > curRailAngle ? most : -most;
  if (Rail* body = rail.Get()) body->SetRotation(curRailAngle);
}

engine::Vector3 Game::Pivot() const {
  const engine::Transform* root = railRoot.Get();
  return root ? root->GetPosition() : engine::Vector3{centerPosition, 0.0f};
}

// Rotates the path point about the track's origin and then adds the pivot, which works because the
// path is centred on the root. The direction is rotated only. The angle is a parameter, so the
// solver can try angles the track has not reached.
engine::Vector3 Game::PathWorld(float distance, float angle, engine::Vector3* direction) const {
  const rail::PathPoint at = track.PointAt(distance);
  const float c = std::cos(angle), s = std::sin(angle);
  const engine::Vector2 p{c * at.position.x - s * at.position.y, s * at.position.x + c * at.position.y};
  if (direction) {
    const engine::Vector2 d = rail::HeadingDirection(at.heading);
    *direction = {c * d.x - s * d.y, s * d.x + c * d.y, 0.0f};
  }
  return Pivot() + engine::Vector3{p, 0.0f};
}

std::vector<Ring*> Game::ThreadedRings() const {
  std::vector<Ring*> out;
  for (const engine::Ref<Ring>& ref : rings)
    if (Ring* ring = ref.Get(); ring && ring->onRail && !ring->hasEnded) out.push_back(ring);
  // SlideRings takes the entry before a ring as its neighbour towards the start cap, so this order
  // must hold.
  std::stable_sort(out.begin(), out.end(), [](Ring* a, Ring* b) { return a->railDistance < b->railDistance; });
  return out;
}

void Game::SlideRings(float dt, float angularSpeed) {
  const std::vector<Ring*> threaded = ThreadedRings();
  if (threaded.empty()) return;
  const engine::Vector3 gravity = engine::Physics::GetGravity();
  const engine::Vector3 pivot = Pivot();
  // Forces along the wire: gravity's share and the outward pull of the turn;
  // the wire takes the rest, and friction grows with what it takes.
  for (Ring* ring : threaded) {
    engine::Vector3 dir;
    const engine::Vector3 at = PathWorld(ring->railDistance, curRailAngle, &dir);
    const float along = glm::dot(gravity, dir) + angularSpeed * angularSpeed * glm::dot(at - pivot, dir);
    // On a level wire under gravity of 15 this is 15, and a wireFriction of 0.15 holds a resting
    // ring against a pull of up to 2.25; on an upright wire it is 0 and nothing holds.
    const float across = glm::length(gravity - glm::dot(gravity, dir) * dir);
    const float friction = wireFriction * across;
    float v = ring->railSpeed;
    if (v == 0 && std::fabs(along) <= friction) {
      v = 0;  // held by friction
    } else {
      // Friction works against the motion, or, for a ring at rest, against the way it is about to
      // start.
      const float sign = v != 0 ? (v > 0 ? 1.0f : -1.0f) : (along > 0 ? 1.0f : -1.0f);
      const float next = v + (along - sign * friction) * dt;
      // Friction stops a ring; it never sends it back.
      v = (v != 0 && next * v < 0 && std::fabs(along) <= friction) ? 0.0f : next;
    }
    // Dividing slows the ring without ever turning it back, however long the step: a drag of 4
    // over 0.02 s divides by 1.08.
    v /= 1.0f + wireDrag * dt;
    ring->railSpeed = v;
    ring->railDistance += v * dt;
  }
  // The start cap and the rings below stop each ring: a ring driven into a
  // stopped one stops with it; two free ones share their speed.
  bool blocked = false;
  // Goes from the start cap outwards, so the ring below has its corrected place before the next is
  // measured from it. With a startStop of 0.3 and a ringGap of 0.16, three stacked rings rest at
  // 0.3, 0.46 and 0.62.
  for (size_t i = 0; i < threaded.size(); ++i) {
    Ring* ring = threaded[i];
    const float low = i == 0 ? startStop : threaded[i - 1]->railDistance + ringGap;
    if (ring->railDistance > low) {
      blocked = false;
      continue;
    }
    ring->railDistance = low;
    if (i == 0) {
      blocked = ring->railSpeed <= 0;
      if (blocked) ring->railSpeed = 0;
      continue;
    }
    Ring* below = threaded[i - 1];
    // Touching but not closing in, so there is no push to pass on.
    if (ring->railSpeed >= below->railSpeed) {
      blocked = false;
      continue;
    }
    if (blocked) {
      ring->railSpeed = below->railSpeed;
    } else {
      // Speeds of -2 above and 1 below both become -0.5.
      const float shared = 0.5f * (ring->railSpeed + below->railSpeed);
      ring->railSpeed = below->railSpeed = shared;
    }
  }
  // Place the threaded rings; a ring past the tip leaves the wire with the
  // wire's own motion added.
  const float length = track.Length();
  for (Ring* ring : threaded) {
    engine::Vector3 dir;
    const engine::Vector3 at = PathWorld(ring->railDistance, curRailAngle, &dir);
    engine::Rigidbody* body = ring->ringBody.Get();
    if (ring->railDistance > length) {
      const engine::Vector3 r = at - pivot;
      // The second term is the wire's speed at the tip: turning at 2 rad/s with the tip 1 to the
      // right of the pivot adds 2 upwards.
      ring->Release(dir * ring->railSpeed + angularSpeed * engine::Vector3{-r.y, r.x, 0.0f});
      continue;
    }
    // Path headings are in degrees and curRailAngle in radians, hence the conversion.
    const float heading = track.PointAt(ring->railDistance).heading + curRailAngle * 180.0f / PI;
    const engine::Quaternion q = engine::math::Euler(0.0f, 0.0f, heading);
    if (body) {
      body->MovePosition(at);
      body->MoveRotation(q);
    } else {
      ring->GetTransform()->SetPositionAndRotation(at, q);
    }
  }
}

void Game::EndRing(bool valid, Ring* ring) {
  // Without a ring the effect plays at the track's centre.
  const engine::Vector3 at = ring ? ring->GetTransform()->GetPosition() : Pivot();
  SoundSystem* sounds = SoundSystem::Instance();
  if (valid) {
    ++ringEndCount;
    ++_score;
    if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
    HapticFeedback::Generate(UIFeedbackType::Selection);
    if (sounds) sounds->PlayRandomSFX(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
    Burst(scoreEffect.Get(), at);
    BobBowl();
    if (ringEndCount >= targetRingCount) SetWin();
    return;
  }
  ++ringEndFailCount;
  if (sounds) sounds->PlaySFX(SoundIDs::SFX_IMPACT_SOFT_1);
  Burst(loseEffect.Get(), at);
  // With 5 rings and a target of 3, the third loss leaves 2 and ends the level.
  if (ringCount - ringEndFailCount < targetRingCount) SetLose();
}

void Game::BobBowl() {
  engine::Transform* bowl = goalBowl.Get();
  if (!bowl) return;
  // A bob still running would go on changing the scale, so it is stopped and the bowl set back to
  // its rest scale of 1 first.
  engine::Tweens::Kill(bowl);
  bowl->SetLocalScale({1, 1, 1});
  // Holds a Ref, not the pointer, since the bowl may be gone when the squash completes.
  engine::Tweens::Scale(bowl, BOWL_SQUASH, SQUASH_TIME).OnComplete([ref = engine::Ref<engine::Transform>(bowl)] {
    if (engine::Transform* t = ref.Get()) engine::Tweens::Scale(t, engine::Vector3{1, 1, 1}, RELAX_TIME);
  });
}

void Game::Burst(const engine::Prefab* effect, engine::Vector3 at) const {
  if (!effect) return;
  engine::GameObject* burst = engine::Instantiate(effect, GetTransform());
  if (!burst) return;
  burst->GetTransform()->SetPosition(at);
  engine::Destroy(burst, BURST_LIFE);
}

}  // namespace HookGame

DW_REGISTER_COMPONENT(HookGame::Game, "HookGame.Game") {
  using HookGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("startCap", &Game::startCap);
  t.Field("endCap", &Game::endCap);
  t.Field("segments", &Game::segments);
  t.Field("rail", &Game::rail);
  t.Field("ringRoot", &Game::ringRoot);
  t.Field("ringPrefab", &Game::ringPrefab);
  t.Field("startAngle", &Game::startAngle);
  t.Field("rotationMaxSpeed", &Game::rotationMaxSpeed);
  t.Field("touchZone", &Game::touchZone);
  t.Field("targetRingCount", &Game::targetRingCount);
  t.Field("scoreEffect", &Game::scoreEffect);
  t.Field("loseEffect", &Game::loseEffect);
  t.Field("goalBowl", &Game::goalBowl);
  t.Field("startStop", &Game::startStop);
  t.Field("ringGap", &Game::ringGap);
  t.Field("wireFriction", &Game::wireFriction);
  t.Field("wireDrag", &Game::wireDrag);
  // The touch zone's events are wired to these methods, so a changed name must be changed there
  // too.
  t.Method("OnBeginDrag", &Game::OnBeginDrag);
  t.Method("OnDrag", &Game::OnDrag);
  t.Method("OnEndDrag", &Game::OnEndDrag);
  t.Method("OnPointerEnter", &Game::OnPointerEnter);
  t.Method("OnPointerExit", &Game::OnPointerExit);
}
