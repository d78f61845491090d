/*
 * Carries a ball through its life: falling under a rigid body, fusing with a ball of equal level,
 * then falling again one level up or disappearing. Contact is the trigger: OnCollisionEnter picks
 * the pair and sets the flags on both balls, and Fuse then runs over several frames and hands the
 * result to the game, which decides between a new level and removal. The body, the layer and the
 * two flags have to change together, since IsHeld and the solver read a ball's phase from them.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/BallDropGame/BallDropGame.h"

namespace BallDropGame {

namespace {
bool NamedBall(const engine::GameObject& object) {
  std::string name = object.GetName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find("ball") != std::string::npos;
}
}  // namespace

void BallItem::OnSetupBallID(int ballID, engine::Material* /*mat*/) {
  if (render) {
    // A level outside listMat keeps the previous material, but BallID and the scale below still
    // change. Level 3, for example, gives scale 0.8 + 0.6 = 1.4.
    if (ballID >= 0 && ballID < static_cast<int>(listMat.size()))
      render->SetSharedMaterial(listMat[static_cast<size_t>(ballID)].Get());
    else
      platform::log::Warning("BallDrop: " + GetGameObject()->GetName() + " has no material for level " +
                             std::to_string(ballID));
  }
  BallID = ballID;
  GetTransform()->SetLocalScale(engine::Vector3(0.8f + 0.2f * static_cast<float>(ballID)));
}

void BallItem::OnDrop() {
  AddBody();
  GetGameObject()->SetLayer(dropLayer);
}

void BallItem::WillDeadth() {
  willDeadth = true;
  GetGameObject()->SetLayer(waitLayer);
  RemoveBody();
}

// Delete comes first because Fuse tests IsDeleted right after the game's call returns.
void BallItem::OnExplode() {
  Delete();
  engine::Destroy(GetGameObject());
}

void BallItem::OnEnable() {
  if (!isAutomatic) return;
  OnDrop();
  OnSetupBallID(AutoID, nullptr);
}

// The trail goes off at any contact, even with a wall. Of a matching pair, the first call sets
// onMerge on both balls, so the partner's own call returns at the guard and only one Fuse starts.
void BallItem::OnCollisionEnter(const engine::Collision& collision) {
  if (engine::GameObject* trail = objTrail.Get()) trail->SetActive(false);
  Game* owner = GetGame();
  engine::GameObject* otherObject = collision.gameObject;
  if (!owner || onMerge || willDeadth || !otherObject || !NamedBall(*otherObject)) return;
  owner->IsWillHaptic = true;
  BallItem* other = otherObject->GetComponent<BallItem>();
  if (!other || other == this || other->BallID != BallID) return;
  // A ball already in another fusion this step: taking it as well would
  // turn three balls into two of the next level.
  if (other->onMerge || other->willDeadth) return;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(SoundIDs::SFX_SPRING_BOUNCE);
  onMerge = true;
  other->onMerge = true;
  other->WillDeadth();
  StartRoutine(Fuse(otherObject));
}

// The partner is held as a Ref and looked up again after the wait, as it may be gone by then.
// Balls at x 1 and 2 meet at 1.5.
engine::Routine BallItem::Fuse(engine::Ref<engine::GameObject> other) {
  RemoveBody();
  GetGameObject()->SetLayer(waitLayer);
  engine::Vector3 meet = GetTransform()->GetLocalPosition();
  if (engine::GameObject* o = other.Get()) meet = (meet + o->GetTransform()->GetLocalPosition()) * 0.5f;
  engine::Tweens::LocalMove(GetTransform(), meet, MEET_TIME);
  if (engine::GameObject* o = other.Get()) engine::Tweens::LocalMove(o->GetTransform(), meet, MEET_TIME);

  // Longer than MEET_TIME, so both moves have ended before the level changes.
  co_await engine::WaitForSeconds{FUSE_TIME};

  if (Game* owner = GetGame()) {
    owner->OnUpdateMe(this);
    owner->ExplodeAt(meet);
  }
  if (engine::GameObject* o = other.Get()) {
    if (BallItem* absorbed = o->GetComponent<BallItem>()) absorbed->Delete();
    engine::Destroy(o);
  }
  if (IsDeleted()) co_return;  // a top-level fusion removed it
  AddBody();
  GetGameObject()->SetLayer(dropLayer);
  // Cleared last, once body and layer are back; from here the ball can fuse again.
  onMerge = false;
}

void BallItem::AddBody() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) body = GetGameObject()->AddComponent<engine::Rigidbody>();
  body->mass = mass;
  body->drag = drag;
  body->angularDrag = angularDrag;
  body->maxDepenetrationVelocity = maxDepenetrationVelocity;
  body->constraints = engine::RigidbodyConstraints::FreezePositionZ;
}

void BallItem::RemoveBody() {
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) engine::Destroy(body);
}

float BallItem::GetRadius() const {
  const auto* sphere = GetComponent<engine::SphereCollider>();
  if (!sphere) return 0.0f;
  const engine::Vector3 s = GetTransform()->GetLocalScale();
  // The largest axis counts, and a mirrored scale still gives a positive radius: 0.5 at scale 1.4
  // is 0.7.
  return sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

// Fusing balls have no body either, so the flags are needed to tell them from a held one.
bool BallItem::IsHeld() const { return !GetComponent<engine::Rigidbody>() && !onMerge && !willDeadth; }

}  // namespace BallDropGame

DW_REGISTER_COMPONENT(BallDropGame::BallItem, "BallDropGame.BallItem") {
  t.Base<BallDropGame::GameItem>();
  t.Field("render", &BallDropGame::BallItem::render);
  t.Field("objTrail", &BallDropGame::BallItem::objTrail);
  t.Field("listMat", &BallDropGame::BallItem::listMat);
  t.Field("waitLayer", &BallDropGame::BallItem::waitLayer);
  t.Field("dropLayer", &BallDropGame::BallItem::dropLayer);
  t.Field("isAutomatic", &BallDropGame::BallItem::isAutomatic);
  t.Field("AutoID", &BallDropGame::BallItem::AutoID);
  t.Field("mass", &BallDropGame::BallItem::mass);
  t.Field("drag", &BallDropGame::BallItem::drag);
  t.Field("angularDrag", &BallDropGame::BallItem::angularDrag);
  t.Field("maxDepenetrationVelocity", &BallDropGame::BallItem::maxDepenetrationVelocity);
}
