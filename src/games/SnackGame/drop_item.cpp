/*
 * Decides what a falling item's contacts mean and reports each item's outcome to the game once.
 * Contacts are sorted by the other object's name, then judged by game type and isFood. Every
 * outcome goes through Resolve, either straight from the contact or, for an inedible item lying in
 * TOILET, after Countdown.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

namespace {
bool NameHas(const engine::GameObject* object, const char* word) {
  if (!object) return false;
  std::string name = object->GetName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find(word) != std::string::npos;
}

void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

void DropItem::AddBody() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  // Reuses a body that is already there; its settings are overwritten either way.
  if (!body) body = GetGameObject()->AddComponent<engine::Rigidbody>();
  body->isKinematic = false;
  body->useGravity = true;
  body->mass = mass;
  body->drag = drag;
  body->angularDrag = angularDrag;
}

float DropItem::CountdownLeft() const {
  // Negative means no countdown is running, while 0 means it is just ending.
  if (!countStarted || resolved) return -1.0f;
  return std::max(0.0f, countEndsAt - static_cast<float>(engine::Time::GetTime()));
}

void DropItem::OnCollisionEnter(const engine::Collision& collision) {
  Game* owner = GetGame();
  // An isBob item stays after it is resolved and can still be touched; resolved makes those
  // contacts do nothing.
  if (!owner || IsDeleted() || resolved) return;
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  const bool bob = owner->GameType == GAMETYPE::BOB;
  if (NameHas(collision.gameObject, "wall")) {
    if (bob) {
      Resolve(!isFood);
    } else if (isFood) {
      // Only an inedible item in TOILET gets past here. countStarted keeps a bounce from
      // restarting its time.
      Resolve(true);
    } else if (!countStarted) {
      countStarted = true;
      isCountTime = true;
      const float total = std::max(owner->TimeWait, 0.0f);
      countEndsAt = static_cast<float>(engine::Time::GetTime()) + total;
      countdown = StartRoutine(Countdown(total));
      Play(SoundIDs::SFX_IMPACT_SOFT_1);
    }
  } else if (NameHas(collision.gameObject, "player")) {
    // True for food in BOB and for inedible items in TOILET; the other two pairings lose.
    const bool eats = bob == isFood;
    // Eating a lying item ends its countdown with it.
    if (countdown.IsRunning()) StopRoutine(countdown);
    if (eats) Play(bob ? SoundIDs::SFX_COLLECT_ITEM_1 : SoundIDs::SFX_TOILET_EAT_1);
    Resolve(eats);
  }
}

engine::Routine DropItem::Countdown(float total) {
  // The two waits add up to total even when it is shorter than WARNING_TIME: the first is then 0
  // and the warning shows at once.
  co_await engine::WaitForSeconds{std::max(total - WARNING_TIME, 0.0f)};
  if (engine::Animator* warning = _actionAnim.Get()) {
    warning->SetEnabled(true);
    if (!warning->GetGameObject()->IsActiveSelf()) warning->GetGameObject()->SetActive(true);
  }
  co_await engine::WaitForSeconds{std::min(WARNING_TIME, total)};
  Resolve(false);
}

void DropItem::Resolve(bool scores) {
  if (resolved) return;
  resolved = true;
  isCountTime = false;
  if (engine::Animator* warning = _actionAnim.Get()) warning->SetEnabled(false);
  Game* owner = GetGame();
  if (!isBob) Delete();
  if (!owner) return;
  if (scores) {
    // True only for items that scored by landing: inedible ones in BOB, food in TOILET. Eaten
    // items have already played their own sound.
    if (isFood == (owner->GameType == GAMETYPE::TOILET)) Play(SoundIDs::SFX_IMPACT_SOFT_1);
    owner->OnScore(1);
  } else {
    owner->OnLoseAnim();
  }
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::DropItem, "SnackGame.DropItem") {
  t.Base<SnackGame::GameItem>();
  t.Field("isFood", &SnackGame::DropItem::isFood);
  t.Field("isBob", &SnackGame::DropItem::isBob);
  t.Field("_actionAnim", &SnackGame::DropItem::_actionAnim);
  t.Field("startY", &SnackGame::DropItem::startY);
  t.Field("isCountTime", &SnackGame::DropItem::isCountTime);
  t.Field("objShadow", &SnackGame::DropItem::objShadow);
  t.Field("mass", &SnackGame::DropItem::mass);
  t.Field("drag", &SnackGame::DropItem::drag);
  t.Field("angularDrag", &SnackGame::DropItem::angularDrag);
}
