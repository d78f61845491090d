#pragma once
// The catch-them game. Include CatchThemGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/games/CatchThemGame/game_item.h"
#include "src/games/framework/framework.h"

class UIView;

namespace CatchThemGame {

class HUD;
class Stack;
class StackItem;

// One per level scene. The first press drops the first entry of dropItems;
// each entry is dealt with once a good item is caught or a harmful one has
// fallen past, and a missed good item drops again from the same entry.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  enum class State : int { IDLE = 0, DROP_ITEM = 1, SWITCH_ITEM = 2, ITEM_RESET = 3, WIN = 4, LOSE = 5 };

  // One entry of the drop list.
  struct DropItem {
    engine::AssetRef<engine::Prefab> item;  // holds a StackItem and a BoxCollider
    float fallSpeed = 1;                    // local units per second
    float slidePingPongRange = 0;           // half-width of the swing, local units
    float slidePingPongSpeed = 0;           // phase units per second; a swing takes 2 / speed s
    static void Fields(engine::RecordFields<DropItem>& f);
  };

  // ---- content ----
  engine::Ref<Stack> stack;
  engine::Ref<StackItem> plate;                 // the base of the stack
  float dropHeight = 6;                         // local y of a new item in itemRoot
  std::vector<DropItem> dropItems;
  engine::Ref<engine::Transform> itemRoot;      // parent of falling items
  engine::AssetRef<engine::Prefab> catchEffect;  // burst where an item is caught (optional)
  engine::AssetRef<engine::Prefab> missEffect;   // burst where a good item hits the floor (optional)
  engine::AssetRef<engine::Prefab> splatEffect;  // burst where a harmful item hits the floor (optional)
  // A soft shadow on the floor under the falling item, hidden while nothing
  // falls (optional); it shrinks as the item is higher.
  engine::Ref<engine::Transform> dropShadow;

  // ---- run-time (public for the solver and tests) ----
  int itemIndex = -1;
  State state = State::IDLE;
  engine::Vector3 lastPos{0, 0, 0};
  bool isTouchInside = false;
  engine::Ref<StackItem> stackItem;
  engine::Ref<HUD> hud;

  int GetColorID() override { return 3; }

  // Forgets the HUD and asks for it (the view on top of the foreground layer
  // on a refresh, else a new "UI/HUD/CatchThem" pushed there); the
  // framework's begin; the plate onto the stack; IDLE with nothing falling.
  // CompleteScore becomes the number of drop items, the game view's progress.
  void BeginGame(bool isRefresh) override;
  // Forgets the HUD, pops it unless isRefresh, then the framework's end.
  void EndGame(bool isRefresh) override;
  // The items' update, then the falling item's fall and its collisions.
  void UpdateGame(float dt) override;

  // Wired to the drag surface; none looks at the pointer id.
  void OnPointerDown(engine::BaseEventData* data);
  void OnPointerEnter(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUpOrExit(engine::BaseEventData* data);

  void NotifyItemHit() { SetState(State::SWITCH_ITEM); }
  void NotifyItenReset() { SetState(State::ITEM_RESET); }
  void NotifyGameLose() { SetState(State::LOSE); }

  // Nothing when next is the current state. Leaving IDLE hides the HUD's
  // tutorial; SWITCH_ITEM moves to the next entry (WIN past the last),
  // ITEM_RESET drops the current entry again, WIN and LOSE end the game.
  void SetState(State next);
  // Entries of the drop list dealt with so far.
  int DealtItems() const { return dealt_; }
  // Shows a burst prefab at a world point for a moment; nothing without one.
  void Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at);

 private:
  // Spawns entry `index` at (0, dropHeight) under itemRoot and changes to
  // DROP_ITEM; false (one log line) when the entry has no usable template.
  bool AddDropItem(int index);
  void TakeHud(UIView* view);
  void PlaceDropShadow();
  // The stacked items bounce one after another, bottom up.
  void CelebrateStack();

  int dealt_ = 0;
  bool hudPushed_ = false;  // our HUD is (or is about to be) on top of the foreground, so EndGame pops it
};

}  // namespace CatchThemGame
