/*
 * Steps through the drop list as a small state machine and keeps the in-level screen, the falling
 * item and its shadow in line with it. SetState is the centre: SWITCH_ITEM counts the finished
 * entry and drops the next, ITEM_RESET drops the same entry again, and running past the list wins.
 * UpdateGame moves the current item and lets the stack judge it each frame. SetState can re-enter
 * itself through AddDropItem, so the order of its assignments matters.
 */
#include <algorithm>
#include <string>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/CatchThemGame/CatchThemGame.h"
#include "src/ui/viewstack/viewstack.h"

namespace CatchThemGame {

namespace {
constexpr float BURST_LIFE = 1.2f;  // seconds a burst object lives
constexpr float SHADOW_FLOOR = 0.01f;       // just above the floor, so it never flickers into it
constexpr float SHADOW_FADE_HEIGHT = 9.0f;  // local units above the floor where the shadow is smallest
constexpr float CELEBRATE_STEP = 0.07f;     // seconds between two items' bounces at a win
}  // namespace

void Game::DropItem::Fields(engine::RecordFields<DropItem>& f) {
  f.Field("item", &DropItem::item);
  f.Field("fallSpeed", &DropItem::fallSpeed);
  f.Field("slidePingPongRange", &DropItem::slidePingPongRange);
  f.Field("slidePingPongSpeed", &DropItem::slidePingPongSpeed);
}

void Game::BeginGame(bool isRefresh) {
  hud = nullptr;
  hudPushed_ = false;
  if (UIManager* ui = UIManager::Instance()) {
    engine::Ref<Game> self(this);
    // The view may be delivered after the game is gone, so the callback holds a Ref instead of
    // this.
    auto take = [self](UIView* view) {
      if (Game* game = self.Get()) game->TakeHud(view);
    };
    // Set before the request, because TakeHud may run inside the call and clear it again.
    hudPushed_ = true;
    // A refresh looks for the screen that EndGame left in place and doesn't push a second one.
    if (isRefresh) ui->GetTopView(UILayer::FOREGROUND, take);
    else ui->PushView(HUD::PATH, UILayer::FOREGROUND, take);
  }
  GameBase::BeginGame(isRefresh);
  // One point is raised for each entry dealt with, so the target is the length of the list.
  CompleteScore = static_cast<int>(dropItems.size());
  dealt_ = 0;
  if (Stack* s = stack.Get()) {
    // The plate goes on before any item can be caught, as the base of the stack.
    if (StackItem* base = plate.Get()) s->Attach(base);
  } else {
    platform::log::Warning("CatchThem: " + GetGameObject()->GetName() + " has no stack; nothing can be caught");
  }
  stackItem = nullptr;
  lastPos = {0, 0, 0};
  state = State::IDLE;
  // One before the first entry: the first SWITCH_ITEM steps to 0 and counts nothing as dealt.
  itemIndex = -1;
  isTouchInside = false;
}

void Game::TakeHud(UIView* view) {
  HUD* taken = dynamic_cast<HUD*>(view);
  // A failed push, or a refresh over some other screen, leaves nothing of
  // ours on top: EndGame must not pop the view below it.
  if (!taken) hudPushed_ = false;
  hud = taken;
  // The first touch came before the screen was ready.
  if (taken && state != State::IDLE) taken->HideTutorial();
}

void Game::EndGame(bool isRefresh) {
  hud = nullptr;
  // On a refresh the screen stays up for the next BeginGame to take over.
  if (!isRefresh && hudPushed_)
    if (UIManager* ui = UIManager::Instance()) ui->PopView(UILayer::FOREGROUND);
  hudPushed_ = false;
  GameBase::EndGame(isRefresh);
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!IsRunning()) return;
  if (StackItem* f = stackItem.Get()) {
    // The item moves first, so the stack checks this frame's position. The shadow comes last, as
    // the check may have ended the fall or the game.
    f->UpdateFall(dt);
    if (Stack* s = stack.Get()) s->CheckFallingItem(f);
  }
  PlaceDropShadow();
}

void Game::PlaceDropShadow() {
  engine::Transform* shadow = dropShadow.Get();
  if (!shadow) return;
  const StackItem* f = stackItem.Get();
  const bool show = f && IsRunning() && !f->HasDisappeared();
  if (shadow->GetGameObject()->IsActiveSelf() != show) shadow->GetGameObject()->SetActive(show);
  if (!show) return;
  const float height = std::clamp(f->position.y / SHADOW_FADE_HEIGHT, 0.0f, 1.0f);
  // The shadow narrows with height: an item 1 wide casts 1.3 at the floor, 1.0 at height 4.5 and
  // 0.7 from 9 upward. Items narrower than 0.2 are treated as 0.2.
  const float width = std::max(f->size.x, 0.2f) * (1.3f - 0.6f * height);
  shadow->SetLocalPosition({f->position.x, SHADOW_FLOOR, 0.0f});
  shadow->SetLocalScale({width, width * 0.5f, 1.0f});
}

void Game::CelebrateStack() {
  Stack* s = stack.Get();
  if (!s) return;
  float delay = 0;
  for (const engine::Ref<StackItem>& ref : s->items) {
    StackItem* item = ref.Get();
    if (!item) continue;
    // Bounces run in stack order at 0, 0.07, 0.14 seconds and so on. Each holds a Ref, since its
    // item may be destroyed before its turn, and empty slots take up no delay.
    engine::Tweens::Delay(item, delay, [item = engine::Ref<StackItem>(item)] {
      if (StackItem* it = item.Get()) it->Squash();
    });
    delay += CELEBRATE_STEP;
  }
}

void Game::SetState(State next) {
  if (next == state) return;
  if (state == State::IDLE)
    if (HUD* view = hud.Get()) view->HideTutorial();
  // Stored before the switch, because the cases below may call SetState again; assigned
  // afterwards, it would overwrite the newer state.
  state = next;
  switch (next) {
    case State::SWITCH_ITEM: {
      auto dealtOne = [this] {
        ++dealt_;
        if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
      };
      // At the first switch itemIndex is -1 and no entry is finished yet. With three entries of
      // which entry 1 has no template, finishing entry 0 raises one point for it and one for the
      // skipped entry, then drops entry 2.
      if (itemIndex >= 0) dealtOne();
      const int count = static_cast<int>(dropItems.size());
      // An entry without a usable template is skipped, so the level can end.
      while (++itemIndex < count && !AddDropItem(itemIndex)) dealtOne();
      if (itemIndex >= count) {
        stackItem = nullptr;
        SetState(State::WIN);
      }
      break;
    }
    // itemIndex stays as it is and nothing is counted, so a missed entry can drop any number of
    // times and still gives one point.
    case State::ITEM_RESET:
      // The entry dropped once, so only a template gone since then fails
      // here; the player is not made to lose for it: on to the next entry.
      if (!AddDropItem(itemIndex)) SetState(State::SWITCH_ITEM);
      break;
    case State::WIN:
      SetWin();
      CelebrateStack();
      // UpdateGame returns before placing the shadow once the game isn't running, so the ending
      // states bring it up to date themselves.
      PlaceDropShadow();
      break;
    case State::LOSE:
      SetLose();
      PlaceDropShadow();
      break;
    case State::DROP_ITEM:
    case State::IDLE:
      break;
  }
}

// Returns false, with nothing left behind, when the entry can't be dropped; SetState then moves
// on. On success the state is already DROP_ITEM when it returns.
bool Game::AddDropItem(int index) {
  if (index < 0 || index >= static_cast<int>(dropItems.size())) return false;
  const DropItem& entry = dropItems[static_cast<size_t>(index)];
  engine::Transform* root = itemRoot.Get();
  engine::GameObject* object = entry.item && root ? engine::Instantiate(entry.item.Get(), root) : nullptr;
  StackItem* item = object ? object->GetComponent<StackItem>() : nullptr;
  if (!item) {
    platform::log::Warning("CatchThem: " + GetGameObject()->GetName() + " drop item " + std::to_string(index) +
                           (root ? " has no template with a StackItem; skipped" : ": the game has no itemRoot; skipped"));
    // A template without a StackItem was still instantiated under the root, so the copy is
    // removed.
    if (object) engine::Destroy(object);
    return false;
  }
  stackItem = item;
  AddObject(item);
  // The entry's values replace the template's, so one template can fall at different speeds in one
  // list.
  item->fallSpeed = entry.fallSpeed;
  item->slidePingPongRange = entry.slidePingPongRange;
  item->slidePingPongSpeed = entry.slidePingPongSpeed;
  item->Move({0.0f, dropHeight});
  item->PopIn();
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_3);
  SetState(State::DROP_ITEM);
  return true;
}

void Game::Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at) {
  if (!effect) return;
  engine::GameObject* burst = engine::Instantiate(effect.Get(), GetTransform());
  if (!burst) return;
  // The burst is a child of the game, but `at` is a world position, hence SetPosition and not the
  // local setter.
  burst->GetTransform()->SetPosition(at);
  engine::Destroy(burst, BURST_LIFE);
}

}  // namespace CatchThemGame

// The names are plain strings, so renaming a member in C++ leaves its registered name as it was.
DW_REGISTER_COMPONENT(CatchThemGame::Game, "CatchThemGame.Game") {
  using CatchThemGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("stack", &Game::stack);
  t.Field("plate", &Game::plate);
  t.Field("dropHeight", &Game::dropHeight);
  t.Field("dropItems", &Game::dropItems);
  t.Field("itemRoot", &Game::itemRoot);
  t.Field("catchEffect", &Game::catchEffect);
  t.Field("missEffect", &Game::missEffect);
  t.Field("splatEffect", &Game::splatEffect);
  t.Field("dropShadow", &Game::dropShadow);
  t.Method("OnPointerDown", &Game::OnPointerDown);
  t.Method("OnPointerEnter", &Game::OnPointerEnter);
  t.Method("OnDrag", &Game::OnDrag);
  t.Method("OnPointerUpOrExit", &Game::OnPointerUpOrExit);
  t.Method("NotifyItemHit", &Game::NotifyItemHit);
  t.Method("NotifyItenReset", &Game::NotifyItenReset);
  t.Method("NotifyGameLose", &Game::NotifyGameLose);
}
