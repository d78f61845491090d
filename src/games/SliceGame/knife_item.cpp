/*
 * Turns presses into chops, blade contacts into cuts or a loss, and the win clip into a scene that
 * drops the kept pieces into the bowl. canPlay gates both input and contacts; an obstacle hit and
 * a won level each clear it. A piece's kinematic flag means "not cut yet": SlicePiece clears it
 * and files some pieces in listChop. WinScene later makes those kinematic again to place them,
 * then lets them fall. Animators, effects and camera shake are used only when present.
 */
#include <string>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/comfort/comfort.h"
#include "src/games/SliceGame/SliceGame.h"

namespace SliceGame {

namespace {
// Win scene timing, seconds.
constexpr float WIN_SHAKE = 0.5f;
// DROP_DELAY and FALL_DELAY add up to 0.5 s, the same as WIN_SHAKE, so the camera starts to turn
// as the shake time runs out.
constexpr float DROP_DELAY = 0.1f;
constexpr float FALL_DELAY = 0.4f;
constexpr float CAMERA_TURN = 0.5f;
// Where the kept pieces appear above the bowl, local to tfDrop.
constexpr engine::Vector3 DROP_MIN{-2.0f, -1.0f, -2.0f};
constexpr engine::Vector3 DROP_MAX{2.0f, 4.0f, 2.0f};
// Shake when the blade strikes an obstacle, seconds.
constexpr float HIT_SHAKE = 0.3f;
constexpr float EFFECT_LIFETIME = 1.5f;

void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

bool KnifeItem::Accepts(engine::BaseEventData* data) const {
  if (!GetGame() || !canPlay) return false;
  // Only the first touch (0) and mouse buttons (negative) chop.
  const auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
  // Data that is not a pointer event, or is null, makes the cast null and is accepted too. Ids 0
  // and -1 pass, 1 does not.
  return !pointer || pointer->pointerId <= 0;
}

void KnifeItem::OnPointerDown(engine::BaseEventData* data) {
  if (!Accepts(data)) return;
  holding = true;
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger("action");
}

// The release goes through the same filter as the press, so lifting a second finger does not end
// the first one's hold. Once canPlay is off the release is ignored, which is why HitObstacle and
// OnGameComplete clear holding themselves.
void KnifeItem::OnPointerUp(engine::BaseEventData* data) {
  if (!Accepts(data)) return;
  holding = false;
  if (engine::Animator* anim = _anim.Get()) {
    // A chop not yet taken must not start after the release.
    anim->ResetTrigger("action");
    anim->SetTrigger("idle");
  }
}

void KnifeItem::OnSliceDone() {
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  Play(SoundIDs::SFX_KNIFE_SLICE_1);
}

void KnifeItem::OnGameComplete() {
  canPlay = false;
  holding = false;
  if (engine::Animator* anim = _anim.Get()) {
    // Clears any chop or rest still waiting, so that neither can follow "win".
    anim->ResetTrigger("action");
    anim->ResetTrigger("idle");
    anim->SetTrigger("win");
  }
  if (engine::Animator* cook = _bobAnim.Get()) cook->SetTrigger("win");
}

engine::Bounds KnifeItem::GetBladeBounds() const {
  // The first trigger collider counts as the blade; solid colliders on the knife are passed over.
  for (const engine::Collider* collider : GetGameObject()->GetComponents<engine::Collider>())
    if (collider->isTrigger) return collider->GetBounds();
  return {};
}

// ---- contacts ------------------------------------------------------------------

void KnifeItem::OnTriggerEnter(engine::Collider* other) {
  if (!GetGame() || !canPlay || !other) return;
  engine::GameObject* object = other->GetGameObject();
  if (object->CompareTag(OBSTACLE_TAG)) {
    // A player with a calibrated delay let go that much later than they
    // meant to: a release within the delay after the hit is judged as
    // coming before it.
    if (holding && Comfort::TapDelay() > 0) {
      // While one hit is waiting, further obstacle contacts start no second routine.
      if (!pendingHit) {
        pendingHit = true;
        StartRoutine(JudgeHit(engine::Ref<engine::GameObject>(object), Comfort::TapDelay()));
      }
      return;
    }
    // With no delay, or with the touch already released, the hit counts at once.
    return HitObstacle(object);
  }
  if (object->CompareTag(SLICE_TAG)) SlicePiece(object->GetComponent<engine::Rigidbody>());
}

// Waits for the release or the deadline, whichever comes first. With a delay of 0.1 s, a hit at
// 2.0 s is forgiven if the touch ends at 2.05 s and loses if it is still held at 2.1 s.
engine::Routine KnifeItem::JudgeHit(engine::Ref<engine::GameObject> obstacle, float delay) {
  const double until = engine::Time::GetTimeDouble() + delay;
  engine::Ref<KnifeItem> self(this);
  // Named: a temporary with captures in co_await is destroyed twice by g++ 12.
  const engine::WaitUntil releasedOrLate{[self, until] {
    // Looked up at every check, so the wait also ends when the knife is gone.
    KnifeItem* knife = self.Get();
    return !knife || !knife->holding || engine::Time::GetTimeDouble() >= until;
  }};
  co_await releasedOrLate;
  pendingHit = false;
  // Everything is checked again because the level may have ended, or the obstacle gone, during the
  // wait.
  if (holding && canPlay && GetGame() && obstacle) HitObstacle(obstacle.Get());
}

void KnifeItem::HitObstacle(engine::GameObject* obstacle) {
  holding = false;
  if (engine::Animator* anim = _anim.Get()) {
    anim->ResetTrigger("action");
    anim->ResetTrigger("idle");
    anim->SetTrigger("lose");
  }
  // Cleared before the game is told, so later contacts neither score nor lose again.
  canPlay = false;
  Play(SoundIDs::SFX_IMPACT_HARD_1);
  HapticFeedback::Generate(UIFeedbackType::Error);
  if (CameraShake* shake = cameraShake.Get()) shake->Shake(HIT_SHAKE);
  Burst(hitEffect, obstacle->GetTransform()->GetPosition(), nullptr);
  if (Game* game = GetGame()) game->OnLose();
}

void KnifeItem::SlicePiece(engine::Rigidbody* body) {
  if (!body || !body->isKinematic) return;
  Game* game = GetGame();
  engine::GameObject* piece = body->GetGameObject();
  // The food is found through the piece's parent, so this must come before the piece is moved
  // under tfChop. Without a food or juice colours the burst keeps its own colours.
  const FoodItem* food = nullptr;
  if (engine::Transform* parent = piece->GetTransform()->GetParent()) food = parent->GetGameObject()->GetComponent<FoodItem>();
  Burst(sliceEffect, piece->GetTransform()->GetPosition(), food && !food->juiceColors.empty() ? &food->juiceColors : nullptr);
  // Off the belt, so it flies on its own instead of riding along.
  piece->GetTransform()->SetParent(tfChop.Get(), true);

  // This also marks the piece as cut: a second contact returns at the top of this method, and
  // Solver::Look skips the piece.
  body->isKinematic = false;
  body->useGravity = true;
  body->SetVelocity(engine::Vector3(0.0f, 1.0f, 0.0f) * engine::Random::Range(LIFT_MIN, LIFT_MAX));
  body->SetAngularVelocity({engine::Random::Range(-SPIN, SPIN), engine::Random::Range(-SPIN, SPIN),
                            engine::Random::Range(-SPIN, SPIN)});
  if (game) game->OnSlice();

  // The upper bound is exclusive, so k is 1 to 99: 1 to 10 keep the piece, 11 to 99 destroy it.
  const int k = engine::Random::Range(1, 100);
  if (k > RETAIN_CHANCES) {
    engine::Destroy(piece, PIECE_LIFETIME);
  } else {
    // Without the "Slice" tag the blade and the solver ignore the piece, even after WinScene makes
    // it kinematic again.
    piece->SetTag("Untagged");
    piece->SetLayer(RETAINED_LAYER);
    listChop.emplace_back(body);
  }
}

void KnifeItem::Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at,
                      const std::vector<engine::Color>* colors) {
  const engine::Prefab* prefab = effect.Get();
  if (!prefab) return;
  engine::GameObject* burst = engine::Instantiate(prefab, tfChop.Get());
  if (!burst) return;
  burst->GetTransform()->SetPosition(at);
  if (colors)
    for (engine::ParticleBurst* particles : burst->GetComponentsInChildren<engine::ParticleBurst>()) particles->colors = *colors;
  engine::Destroy(burst, EFFECT_LIFETIME);
}

// ---- the win scene ---------------------------------------------------------------

void KnifeItem::OnKnifeComplete() {
  if (isWin) return;
  isWin = true;
  StartRoutine(WinScene());
}

engine::Routine KnifeItem::WinScene() {
  if (CameraShake* shake = cameraShake.Get()) {
    shake->shakeDuration = WIN_SHAKE;
    HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
    Play(SoundIDs::SFX_IMPACT_PUNCH_1);
  }
  co_await engine::WaitForSeconds{DROP_DELAY};
  std::vector<engine::Ref<engine::Rigidbody>> kept;
  for (const engine::Ref<engine::Rigidbody>& ref : listChop) {
    engine::Rigidbody* body = ref.Get();
    // A kept piece may have been destroyed since it was cut.
    if (!body) continue;
    // Kinematic while it is placed, so the piece hangs above the bowl until FALL_DELAY has passed
    // and all of them are let go together.
    body->isKinematic = true;
    engine::Transform* t = body->GetTransform();
    t->SetParent(tfDrop.Get(), true);
    t->SetLocalPosition({engine::Random::Range(DROP_MIN.x, DROP_MAX.x), engine::Random::Range(DROP_MIN.y, DROP_MAX.y),
                         engine::Random::Range(DROP_MIN.z, DROP_MAX.z)});
    kept.push_back(ref);
  }
  co_await engine::WaitForSeconds{FALL_DELAY};
  // Looked up anew, since the shake may have gone during the waits. Its camTransform is preferred;
  // the main camera is the fallback.
  CameraShake* shake = cameraShake.Get();
  engine::Transform* camera = shake && shake->camTransform ? shake->camTransform.Get() : nullptr;
  if (!camera)
    if (engine::Camera* main = engine::Camera::Main()) camera = main->GetTransform();
  // Switched off before the tweens start, so that shaking does not compete with them for the
  // camera.
  if (shake) shake->SetEnabled(false);
  if (camera) {
    engine::Tweens::Move(camera, winCameraPosition, CAMERA_TURN);
    engine::Tweens::Rotate(camera, winCameraAngles, CAMERA_TURN);
  }
  for (const engine::Ref<engine::Rigidbody>& ref : kept)
    if (engine::Rigidbody* body = ref.Get()) body->isKinematic = false;
}

}  // namespace SliceGame

// isWin, listChop, holding and pendingHit are run-time state and are not registered.
DW_REGISTER_COMPONENT(SliceGame::KnifeItem, "SliceGame.KnifeItem") {
  using SliceGame::KnifeItem;
  t.Base<SliceGame::GameItem>();
  t.Field("_anim", &KnifeItem::_anim);
  t.Field("canPlay", &KnifeItem::canPlay);
  t.Field("cameraShake", &KnifeItem::cameraShake);
  t.Field("_bobAnim", &KnifeItem::_bobAnim);
  t.Field("tfDrop", &KnifeItem::tfDrop);
  t.Field("winCameraPosition", &KnifeItem::winCameraPosition);
  t.Field("winCameraAngles", &KnifeItem::winCameraAngles);
  t.Field("sliceEffect", &KnifeItem::sliceEffect);
  t.Field("hitEffect", &KnifeItem::hitEffect);
  t.Field("tfChop", &KnifeItem::tfChop);
  t.Method("OnPointerDown", &KnifeItem::OnPointerDown);
  t.Method("OnPointerUp", &KnifeItem::OnPointerUp);
  t.Method("OnSliceDone", &KnifeItem::OnSliceDone);
  t.Method("OnKnifeComplete", &KnifeItem::OnKnifeComplete);
  t.Method("OnGameComplete", &KnifeItem::OnGameComplete);
}
