/*
 * Runs the cycle of loading, throwing and scoring. AddFood starts a routine that places a random
 * item on the launcher and finishes by storing its body in objShoot; Throw releases that body and
 * immediately asks for the next load, so an item can still be flying while another is prepared.
 * OnScore is called when a thrown item lands in the basket, and it starts the delayed win at the
 * target. The flags isShoot and isAddFood keep a throw and a load from overlapping.
 */
#include <algorithm>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/ReviewGame/ReviewGame.h"

namespace ReviewGame {

namespace {
// Accepts an empty reference, so callers can fire optional animators without checking them.
void Fire(const engine::Ref<engine::Animator>& anim, const char* trigger) {
  if (engine::Animator* a = anim.Get()) a->SetTrigger(trigger);
}
}  // namespace

void Game::Awake() {
  GameBase::Awake();
  SetArrowShown(false);
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  isWin = false;
  winStarted_ = false;
  // True means there is nothing to throw; it stays so until AddFoodRoutine has an item ready.
  isShoot = true;
  canShoot = false;
  isTouchInside = false;
  AddFood();
}

void Game::SetArrowShown(bool shown) {
  if (engine::Transform* arrow = tfRotate.Get()) arrow->GetGameObject()->SetActive(shown);
}

std::vector<FoodItem*> Game::InFlight() const {
  std::vector<FoodItem*> flying;
  // An item still on the launcher fails IsThrown, and one that has already touched something fails
  // the isCalculate test.
  for (const engine::Ref<GameItem>& item : gameItems)
    if (auto* food = dynamic_cast<FoodItem*>(item.Get()); food && !food->IsDeleted() && food->IsThrown() && !food->isCalculate)
      flying.push_back(food);
  return flying;
}

void Game::AddFood() {
  if (isAddFood) return;
  // Raised before the routine starts so a second call is ignored. Each way out of the routine has
  // to lower it again, or no further item would ever load.
  isAddFood = true;
  StartRoutine(AddFoodRoutine());
}

engine::Routine Game::AddFoodRoutine() {
  engine::Transform* launcher = tfFoodPos.Get();
  if (launcher) launcher->GetGameObject()->SetActive(false);
  co_await engine::WaitForSeconds{LOAD_HIDDEN_TIME};
  engine::Transform* anchor = tfFood.Get();
  // Empty slots are dropped first, so the random pick cannot land on one.
  std::vector<engine::Prefab*> templates;
  for (const engine::AssetRef<engine::Prefab>& food : listFood)
    if (food) templates.push_back(food.Get());
  if (!anchor || templates.empty()) {
    // Without an item nothing can ever score: say so once and leave the
    // game waiting instead of spinning on nothing.
    platform::log::Warning("Review: " + GetGameObject()->GetName() + " has no food anchor or no food templates");
    isAddFood = false;
    co_return;
  }
  engine::Prefab* pick = templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))];
  engine::GameObject* object = engine::Instantiate(pick, anchor);
  FoodItem* food = object ? object->GetComponent<FoodItem>() : nullptr;
  engine::Rigidbody* body = object ? object->GetComponent<engine::Rigidbody>() : nullptr;
  if (!food || !body) {
    platform::log::Warning("Review: food template " + (object ? object->GetName() : std::string("?")) +
                           " has no FoodItem or no Rigidbody");
    if (object) engine::Destroy(object);
    isAddFood = false;
    co_return;
  }
  // Kinematic keeps the item on the launcher and also makes IsThrown report false, so contacts
  // during loading are not counted.
  body->isKinematic = true;
  object->GetTransform()->SetLocalPosition({0, 0, 0});
  object->GetTransform()->SetLocalEulerAngles({0, 0, 0});
  if (launcher) {
    engine::Vector3 at = launcher->GetLocalPosition();
    // Only x changes: with detalX at 0.7 the launcher lands between -0.7 and 0.7 and keeps its
    // height and depth.
    at.x = engine::Random::Range(-detalX, detalX);
    launcher->SetLocalPosition(at);
  }
  // Registration gives the item its game; without an owner, its collision handler could not report
  // a score.
  AddObject(food);
  // Held as a Ref across the wait, so if the item is destroyed meanwhile objShoot ends up empty
  // and Throw does nothing.
  engine::Ref<engine::Rigidbody> loaded(body);
  co_await engine::WaitForSeconds{LOAD_READY_TIME};
  if (launcher) launcher->GetGameObject()->SetActive(true);
  if (tfRotate) tfRotate->SetLocalEulerAngles({0, 0, 0});
  // These three assignments together make IsReady true, with no wait between them to expose a
  // half-ready state.
  objShoot = loaded;
  isShoot = false;
  isAddFood = false;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(SoundIDs::SFX_SPRING_BOUNCE);
}

void Game::Throw() {
  engine::Rigidbody* body = objShoot.Get();
  if (!body || isShoot) return;
  isShoot = true;
  body->isKinematic = false;
  body->useGravity = true;
  // Relative to the item, so its current turn sets the direction. For a mass of 5 and a physics
  // step of 0.02 seconds, this adds 8 units per second upward and 6.4 forward.
  body->AddRelativeForce(THROW_FORCE, engine::ForceMode::Force);
  // Out from under the launcher, which moves and hides while the next item loads.
  body->GetTransform()->SetParent(GetTransform()->GetParent(), true);
  // Cleared before the next load, so the thrown body cannot be thrown again.
  objShoot = nullptr;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
  AddFood();
}

void Game::OnScore(int s) {
  if (isWin) return;
  // Indexed by the score before the change: going from 0 to 1 fires star 0, and a score beyond the
  // row fires none.
  if (_score >= 0 && _score < static_cast<int>(_stars.size())) Fire(_stars[static_cast<size_t>(_score)], "active");
  Fire(_animLight, "active");
  Fire(_animBob, "win");
  // The floor holds at zero: a score of 0 with s = -1 stays 0.
  _score = std::max(0, _score + s);
  if (_score >= CompleteScore) {
    isWin = true;
    // isWin is public, so this private flag is what ensures one win routine per round.
    if (!winStarted_) {
      winStarted_ = true;
      StartRoutine(WinRoutine());
    }
  }
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(s);
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
  if (engine::GameObject* basket = objBacket.Get(); basket && percenMove > 0) {
    engine::Transform* t = basket->GetTransform();
    // A second score within BASKET_MOVE_TIME replaces the running move instead of competing with
    // it.
    engine::Tweens::Kill(t);
    engine::Tweens::LocalMoveX(t, engine::Random::Range(-detalBaketMove, detalBaketMove), BASKET_MOVE_TIME);
  }
}

engine::Routine Game::WinRoutine() {
  co_await engine::WaitForSeconds{WIN_DELAY};
  SetWin();
}

void Game::Burst(engine::Vector3 at) const {
  if (!scoreEffect) return;
  engine::GameObject* burst = engine::Instantiate(scoreEffect.Get(), GetTransform());
  if (!burst) return;
  // Parented to the game but placed in world space, since the landing point is given in world
  // coordinates.
  burst->GetTransform()->SetPosition(at);
  // Nothing keeps a reference to the burst, so its removal is scheduled here.
  engine::Destroy(burst, BURST_LIFE);
}

}  // namespace ReviewGame

DW_REGISTER_COMPONENT(ReviewGame::Game, "ReviewGame.Game") {
  using ReviewGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("tfRotate", &Game::tfRotate);
  t.Field("objBacket", &Game::objBacket);
  t.Field("tfFood", &Game::tfFood);
  t.Field("tfFoodPos", &Game::tfFoodPos);
  t.Field("_stars", &Game::_stars);
  t.Field("listFood", &Game::listFood);
  t.Field("_animLight", &Game::_animLight);
  t.Field("_animBob", &Game::_animBob);
  t.Field("scoreEffect", &Game::scoreEffect);
  t.Field("percenMove", &Game::percenMove);
  t.Method("OnPointerDown", &Game::OnPointerDown);
  t.Method("OnDrag", &Game::OnDrag);
  t.Method("OnPointerUpOrExit", &Game::OnPointerUpOrExit);
  t.Method("AddFood", &Game::AddFood);
}
