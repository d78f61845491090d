#pragma once
// A tile of the connect board. Include ConnectGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "src/games/ConnectGame/game.h"

namespace ConnectGame {

// Made by the game, one per cell. Its candy shows as a copy of
// listSprite[candyID] under tfModel, inside the display object; the display
// also carries what takes the tile's taps, so a tile whose display is hidden
// (an empty cell, or a cleared one once its "disable" animation has run)
// takes none. Life: idle -> active (selected) -> idle (deselected, or a
// failed match) or disabled (cleared, candy -1).
class BoardItem : public GameItem {
 public:
  // Seconds of the eased tweens on the candy model.
  static constexpr float SELECT_TIME = 0.18f;
  static constexpr float RELEASE_TIME = 0.15f;
  static constexpr float CLEAR_TIME = 0.28f;
  static constexpr float SHAKE_TIME = 0.32f;
  static constexpr float SELECT_SCALE = 1.18f;

  // ---- content (the tile template) ----
  engine::Ref<engine::MeshRenderer> spBackground;  // the plate under the candy
  engine::Ref<engine::GameObject> spDisplay;       // shown while the tile holds a candy
  // Where the candy model goes and what the tweens move; the display's own
  // node when left out.
  engine::Ref<engine::Transform> tfModel;
  std::vector<engine::AssetRef<engine::Prefab>> listSprite;  // candy models by id
  engine::Ref<engine::GameObject> objLine;          // the path effect on this cell
  engine::Ref<engine::Animator> _itemAnim;          // triggers "active", "idle", "disable"
  engine::Ref<engine::Animator> _disableAnim;       // a second animator, not driven by code (optional)
  // Played, with every burst under its object, when the tile is cleared,
  // in the candy's colours (optional).
  engine::Ref<engine::ParticleBurst> burst;

  // Shows listSprite[candyID] when it is a valid index; otherwise the tile
  // is empty (candyID -1) and its display hidden. Stores the cell number
  // (row x columns + column), the row (x) and the column (y). Costs one
  // copy of the candy model.
  void OnSetInfo(int candyID, int pos, int x, int y);
  // Cleared: candy -1, trigger "disable", the candy shrinks away and the
  // burst plays in the candy's colours.
  void OnSetEmpty();
  // Selected (trigger "active", the candy pops up) or released (trigger
  // "idle", back to its size).
  void OnActive(bool isActive);
  // A tap that joined nothing: the candy wobbles.
  void OnShake();
  // Restarts the path effect: objLine off and on again, and its animator
  // from the start of its state.
  void ShowLineConnect();
  // Wired to the tile's tap: hands the tile to its game, when it has one.
  void OnClickMe();

  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetPos() const { return pos; }
  int GetCandyID() const { return candyID; }
  // The candy's model copy (null for an empty tile).
  engine::GameObject* GetModel() const { return model_.Get(); }

 private:
  engine::Transform* ModelRoot() const;
  std::vector<engine::ParticleBurst*> Bursts() const;
  engine::Transform* StillModel() const;
  void Trigger(const char* name);

  int pos = 0;
  int x = 0;  // row
  int y = 0;  // column
  int candyID = -1;
  engine::Ref<engine::GameObject> model_;
};

}  // namespace ConnectGame
