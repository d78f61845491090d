#pragma once
// A candy of the pull game. Include PullGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "src/games/PullGame/game_item.h"

namespace PullGame {

// A falling sweet: grey until coloured. Contacts with the goal (an object
// whose name contains "end") score it or lose the level; contacts with other
// candies spread or mix colour; a trigger whose name contains "lose" loses
// the level unless the candy has scored.
class CandyItem : public GameItem {
 public:
  static constexpr float BURST_LIFE = 1.0f;
  // Marks kept for the negative colour classes (-1, -2) before those of the
  // classes 0 .. colorCombine - 1.
  static constexpr int NEGATIVE_MARKS = 2;

  // ---- content ----
  engine::Ref<engine::MeshRenderer> render;  // the body; its own renderer when unset
  // The candy colours; a candy coloured with white takes a random one.
  std::vector<engine::AssetRef<engine::Material>> listMat;
  // Shape marks, children of the candy, at most one shown: 0 while the candy
  // may score (coloured in the normal variant, fully mixed in the colour
  // variant); in the colour variant 1 and 2 for classes -1 and -2, then
  // 3 + c for class c of 0 .. colorCombine - 1; the last one for anything
  // past the list. None while grey.
  std::vector<engine::Ref<engine::GameObject>> marks;

  // ---- state ----
  bool isColor = false;
  int ColorID = -1;
  bool isScore = false;

  // Colours the candy, once it belongs to a game: white picks a random
  // material of listMat (its index becomes ColorID), any other colour is
  // written to the renderer's own material copy.
  void OnSetColor(engine::Color color);
  // The "_Color" of the renderer's material; white without a renderer.
  engine::Color GetColor() const;
  // Sets this candy's colour to the halfway point of both (alpha included).
  void MixWith(const CandyItem& other);
  // Whether reaching the goal now scores.
  bool CanScore() const;
  // The mark shown for the current colour state, -1 for none.
  int MarkIndex() const;
  // Shows the mark of MarkIndex, hides the others.
  void RefreshMark();

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

  // Case-insensitive test of an object's name.
  static bool NameHas(const engine::GameObject* object, const std::string& word);

 private:
  // The candy-to-candy rules, at first touch and every step in touch.
  void TouchCandy(engine::GameObject* other);
  void ReachGoal();
  engine::MeshRenderer* Renderer() const;
};

}  // namespace PullGame
