/*
 * Pours popcorn while the button is held and decides the end of the level. UpdateGame paces the
 * batches, and OnCheckCorrect starts a countdown routine once the lines are all lit. SetCancel
 * stops that routine, and if nothing does, the routine wins the level. isWin closes the matter:
 * once it is set, cancelling and losing are ignored. The HUD is borrowed from the UI manager or
 * owned by the game, and EndGame gives it back accordingly.
 */
#include <string>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/PopCornGame/PopCornGame.h"
#include "src/ui/viewstack/viewstack.h"

namespace PopCornGame {

namespace {
void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

void Game::Awake() {
  GameBase::Awake();
  listLine.clear();
  if (engine::Transform* lines = tfLines.Get())
    for (LineItem* line : lines->GetGameObject()->GetComponentsInChildren<LineItem>(true)) listLine.emplace_back(line);
  // The rest scale and height are stored once, because later tweens may be cut short and the
  // current values cannot serve as the base.
  if (engine::Transform* popper = tfPopper.Get()) popperScale = popper->GetLocalScale();
  if (engine::Transform* cap = tfButton.Get()) buttonRest = cap->GetLocalPosition().y;
}

void Game::OnClickMe() {
  isHold = true;
  PressButton(true);
}

void Game::OnClickDone() {
  isHold = false;
  PressButton(false);
}

void Game::PressButton(bool down) {
  engine::Transform* cap = tfButton.Get();
  if (!cap) return;
  engine::Tweens::Kill(cap);
  engine::Tweens::LocalMoveY(cap, buttonRest - (down ? BUTTON_TRAVEL : 0.0f), BUTTON_TIME);
}

void Game::BeginGame(bool isRefresh) {
  hud = nullptr;
  // The view callback holds a reference that can go null, so a view delivered after the game is
  // gone is ignored.
  engine::Ref<Game> self(this);
  auto keep = [self](UIView* view) {
    if (Game* game = self.Get()) game->KeepHud(view);
  };
  if (UIManager* manager = UIManager::Instance()) {
    // A refresh reuses the HUD that EndGame left on the layer; pushing here would stack a second
    // one.
    if (isRefresh) {
      manager->GetTopView(UILayer::FOREGROUND, keep);
    } else {
      manager->PushView(HUD_PATH, UILayer::FOREGROUND, keep);
    }
  } else if (engine::Prefab* screen = engine::Resources::LoadPrefab(HUD_PATH)) {
    // A level opened without the screens around it (tests, benchmarks, a
    // scene run on its own) still needs its countdown: it makes the HUD
    // itself and takes it away at its end.
    if (engine::GameObject* object = engine::Instantiate(screen, GetTransform())) {
      ownHud = object;
      KeepHud(object->GetComponent<UIView>());
    }
  }
  GameBase::BeginGame(isRefresh);
}

void Game::KeepHud(UIView* view) {
  // A view of another type gives null, and without a HUD OnCheckCorrect starts no countdown.
  hud = dynamic_cast<HUD*>(view);
  // A HUD kept from the last try may still show its countdown.
  if (HUD* screen = hud.Get(); screen && !IsChecking()) screen->CancelCheck();
}

void Game::EndGame(bool isRefresh) {
  hud = nullptr;
  if (engine::GameObject* object = ownHud.Get()) {
    engine::Destroy(object);
    ownHud = nullptr;
  } else if (!isRefresh) {
    if (UIManager* manager = UIManager::Instance()) manager->PopView(UILayer::FOREGROUND);
  }
  GameBase::EndGame(isRefresh);
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!isHold) return;
  // The wait runs down only while the button is held and is not reset on release, so quick tapping
  // cannot pour faster than holding. The frame that brings it to zero still returns; the batch
  // drops on the next held frame.
  if (waitingTime > 0) {
    waitingTime -= dt;
    return;
  }
  waitingTime = delayTime;
  OnAddPopcorn();
}

void Game::OnAddPopcorn() {
  IsWillHaptic = true;
  engine::Transform* mouth = tfPopcornPos.Get();
  if (!popcornPrefab || !mouth) {
    platform::log::Warning("PopCorn: " + GetGameObject()->GetName() + " has no popper mouth or no popcorn template");
    isHold = false;  // one line, not one per frame
    return;
  }
  for (int i = 0; i < numberPop; ++i) {
    engine::GameObject* object = engine::Instantiate(popcornPrefab.Get(), mouth);
    if (!object) return;
    engine::Transform* t = object->GetTransform();
    t->SetLocalPosition({engine::Random::Range(-0.1f, 0.1f), engine::Random::Range(0.0f, 0.3f), 0.0f});
    // Every piece lands a different way up, so the heap reads as popcorn
    // and not as a pile of copies.
    t->SetLocalEulerAngles({engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0.0f});
    // Freed from the mouth with its world pose kept, so the piece falls on its own and does not
    // follow the popper.
    t->SetParent(nullptr, true);
    Play(SoundIDs::SFX_IMPACT_SOFT_1);
    PopCornItem* piece = object->GetComponent<PopCornItem>();
    if (!piece) {
      platform::log::Warning("PopCorn: the popcorn template of " + GetGameObject()->GetName() + " has no PopCornItem");
      engine::Destroy(object);
      isHold = false;
      return;
    }
    AddObject(piece);
    if (engine::GameObject* named = piece->objName.Get()) named->SetName("Popcorn_" + std::to_string(pos));
    if (auto* body = object->GetComponent<engine::Rigidbody>()) {
      // Physics takes over after the piece has been placed, turned and detached.
      body->isKinematic = false;
      body->useGravity = true;
    }
    ++pos;
  }
  // Puff and squash play once per batch, not once per piece.
  if (engine::ParticleBurst* puff = popEffect.Get()) puff->Play();
  Squash();
}

void Game::Squash() {
  engine::Transform* popper = tfPopper.Get();
  if (!popper) return;
  engine::Tweens::Kill(popper);
  // The popper jumps to a wider, lower shape computed from the rest scale, then eases back, so
  // rapid batches do not add up.
  popper->SetLocalScale({popperScale.x * (1 + POP_SQUASH), popperScale.y * (1 - POP_SQUASH), popperScale.z * (1 + POP_SQUASH)});
  engine::Tweens::Scale(popper, popperScale, POP_SQUASH_TIME);
}

bool Game::AllLinesLit() const {
  // Without this a level with no lines would count as solved at once.
  if (listLine.empty()) return false;
  for (const engine::Ref<LineItem>& line : listLine)
    if (!line || !line->GetCorrect()) return false;
  return true;
}

void Game::OnCheckCorrect() {
  // A running countdown is left alone, so repeated calls while the lines stay lit do not restart
  // it.
  if (isWin || !AllLinesLit() || IsChecking()) return;
  HUD* screen = hud.Get();
  if (!screen) return;
  screen->StartCheck();
  Play(SoundIDs::SFX_COLLECT_ITEM_2);
  StartCheck = StartRoutine(CheckRoutine());
}

// The lines are not tested again after the wait: the win relies on SetCancel having stopped this
// routine if one went dark.
engine::Routine Game::CheckRoutine() {
  co_await engine::WaitForSeconds{CHECK_TIME};
  // Set before SetWin, so a piece that falls out from now on cannot turn the win into a loss.
  isWin = true;
  isHold = false;
  SetWin();
}

void Game::SetCancel() {
  if (isWin) return;
  if (IsChecking()) StopRoutine(StartCheck);
  StartCheck = {};
  if (HUD* screen = hud.Get()) screen->CancelCheck();
}

void Game::OnSetLose() {
  if (isWin) return;
  // The countdown is stopped first, or it could still win a level already lost.
  SetCancel();
  SetLose();
}

}  // namespace PopCornGame

DW_REGISTER_COMPONENT(PopCornGame::Game, "PopCornGame.Game") {
  using PopCornGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("tfPopcornPos", &Game::tfPopcornPos);
  t.Field("popcornPrefab", &Game::popcornPrefab);
  t.Field("tfLines", &Game::tfLines);
  t.Field("tfPopper", &Game::tfPopper);
  t.Field("popEffect", &Game::popEffect);
  t.Field("tfButton", &Game::tfButton);
  t.Field("delayTime", &Game::delayTime);
  t.Field("numberPop", &Game::numberPop);
  // The stage's event wiring refers to these methods by name, so the strings must match it.
  t.Method("OnClickMe", &Game::OnClickMe);
  t.Method("OnClickDone", &Game::OnClickDone);
  t.Method("OnAddPopcorn", &Game::OnAddPopcorn);
}
