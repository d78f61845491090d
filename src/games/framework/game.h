#pragma once
// Game<P, C> and GameItem<P, C>: the generic bases every mini-game derives
// its game and its item base from, P being the concrete game and C the
// concrete item base. Include framework.h, not this file.
//
//   namespace BallDropGame {
//   class GameItem;
//   class Game : public BaseGame::Game<Game, GameItem> { ... };
//   class GameItem : public BaseGame::GameItem<Game, GameItem> {};
//   }
//
// Inside a class derived from BaseGame::BaseGame the name BaseGame means the
// class: call the framework's steps through GameBase / ItemBase
// (GameBase::BeginGame(isRefresh)) or spell the namespace ::BaseGame.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/log/log.h"
#include "src/core/utils/utils.h"
#include "src/games/framework/base_game.h"

namespace BaseGame {

template <class P, class C>
class GameItem;

template <class P, class C>
class Game : public BaseGame {
 public:
  using GameBase = Game<P, C>;

  bool autoAddSceneItems = true;  // BeginGame adds every C found in the scene
  bool IsWillHaptic = false;      // set to ask for a light haptic pulse

  // Creation and destruction steps; a subclass overriding them calls these first.
  void Awake() override { gameItems.clear(); }
  void OnDestroy() override { gameItems.clear(); }

  // Starts the game: RUNNING, score 0, the level's light shown, and (with
  // autoAddSceneItems) every active C of the loaded scenes added in scene
  // order. Concrete games override it, call it first, and set up their level.
  void BeginGame(bool /*isRefresh*/) override {
    runState = RunState::RUNNING;
    _score = 0;
    if (engine::GameObject* light = objLight.Get()) worldChanges.ShowWhileRunning(light);
    if (autoAddSceneItems)
      for (C* item : engine::FindObjectsOfType<C>()) AddObject(item);
    isStart = true;
  }

  // Puts back what the run changed in the world (worldChanges); items are
  // not told. Concrete games overriding it call it.
  void EndGame(bool /*isRefresh*/) override { worldChanges.Restore(); }

  // Puts an item in play: it learns its game, begins, and joins the end of
  // the list. An item already in the list is never listed twice: one marked
  // deleted and not yet removed begins again in its old place; one still in
  // play is left alone with a warning line, so a second registration (scene
  // items added by hand and again by autoAddSceneItems) neither resets it
  // nor updates it twice per frame. Costs a scan of the list.
  void AddObject(C* item) {
    if (!item) return;
    for (const engine::Ref<C>& existing : gameItems) {
      if (existing.Get() != item) continue;
      if (item->IsDeleted()) {
        item->SetGame(static_cast<P*>(this));
        item->BeginGame();
      } else {
        platform::log::Warning("BaseGame: " + item->GetGameObject()->GetName() + " is already in play; not added again");
      }
      return;
    }
    item->SetGame(static_cast<P*>(this));
    item->BeginGame();
    gameItems.emplace_back(item);
  }

  // The haptic throttle, then one pass over the items in order: a deleted
  // item leaves the list (SetGame(none), EndGame, Destroy), every other one
  // gets UpdateGame. Items added during the pass wait for the next frame.
  void UpdateGame(float dt) override {
    if (!isStart) return;
    if (IsWillHaptic) {
      if (timeHaptic > 0) {
        timeHaptic -= dt;
      } else {
        HapticFeedback::Generate(UIFeedbackType::ImpactLight);
        IsWillHaptic = false;
        timeHaptic = HAPTIC_INTERVAL;
      }
    }
    const size_t count = gameItems.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      // By index and by copy: an update may add items and grow the list.
      engine::Ref<C> ref = gameItems[i];
      C* item = ref.Get();
      if (!item) continue;  // destroyed by someone else: drop it
      if (item->IsDeleted()) {
        item->SetGame(nullptr);
        item->EndGame();
        item->Destroy();
        continue;
      }
      item->UpdateGame(dt);
      gameItems[kept++] = ref;
    }
    gameItems.erase(gameItems.begin() + static_cast<std::ptrdiff_t>(kept),
                    gameItems.begin() + static_cast<std::ptrdiff_t>(count));
  }

  void FixedUpdateGame(float dt) override {
    if (!isStart) return;
    ForEachLive([dt](C* item) { item->FixedUpdateGame(dt); });
  }

  void LateUpdateGame(float dt) override {
    if (!isStart) return;
    ForEachLive([dt](C* item) { item->LateUpdateGame(dt); });
  }

  // The items in play, in the order they were added.
  const std::vector<engine::Ref<C>>& GetGameItems() const { return gameItems; }

 protected:
  // Seconds of game updates between two pulses.
  static constexpr float HAPTIC_INTERVAL = 0.1f;

  // Destroys the object of every item marked deleted; the list keeps its
  // entries (no update runs once the game has ended).
  void Cleanup() override {
    for (size_t i = 0; i < gameItems.size(); ++i)
      if (C* item = gameItems[i].Get(); item && item->IsDeleted()) item->Destroy();
  }

  // Weak references: an item destroyed behind the game's back reads null
  // and is dropped at the next update.
  std::vector<engine::Ref<C>> gameItems;

 private:
  template <class F>
  void ForEachLive(F&& call) {
    const size_t count = gameItems.size();
    for (size_t i = 0; i < count && i < gameItems.size(); ++i) {
      C* item = gameItems[i].Get();
      if (item && !item->IsDeleted()) call(item);
    }
  }

  bool isStart = false;
  float timeHaptic = 0;
};

template <class P, class C>
class GameItem : public BaseGameItem {
 public:
  using ItemBase = GameItem<P, C>;

  virtual void BeginGame() { isDeleted = false; }
  virtual void EndGame() {}
  virtual void UpdateGame(float /*dt*/) {}
  virtual void FixedUpdateGame(float /*dt*/) {}
  virtual void LateUpdateGame(float /*dt*/) {}
  // Leaves play: the game removes the item at its next update.
  virtual void Delete() { isDeleted = true; }

  void SetGame(P* owner) { game = owner; }
  P* GetGame() const { return game.Get(); }
  bool IsDeleted() const { return isDeleted; }
  // Destroys the item's object (at the end of the frame), only once it is
  // marked deleted. It hides the engine's Destroy inside items: destroy
  // other objects with engine::Destroy.
  void Destroy() {
    if (isDeleted) engine::Destroy(GetGameObject());
  }

 protected:
  // End the owning game, when there is one.
  void SetWin() {
    if (P* owner = game.Get()) owner->SetWin();
  }
  void SetLose() {
    if (P* owner = game.Get()) owner->SetLose();
  }

  engine::Ref<P> game;
  bool isDeleted = false;
};

// Registers the framework's fields of a concrete game; call it first in the
// game's registration:
//   DW_REGISTER_COMPONENT(BallDropGame::Game, "BallDropGame.Game") {
//     BaseGame::DescribeGame(t);
//     t.Field("newPhysics", &BallDropGame::Game::newPhysics);
//   }
template <class T>
void DescribeGame(engine::TypeBuilder<T>& t) {
  t.template Base<BaseGame>();
  t.Field("autoAddSceneItems", &T::autoAddSceneItems);
  t.Field("IsWillHaptic", &T::IsWillHaptic);
}

// The same for an item type.
template <class T>
void DescribeGameItem(engine::TypeBuilder<T>& t) {
  t.template Base<BaseGameItem>();
}

}  // namespace BaseGame
