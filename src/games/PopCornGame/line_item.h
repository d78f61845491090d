#pragma once
// A marker line of the popcorn game. Include PopCornGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "src/games/PopCornGame/game_item.h"

namespace PopCornGame {

// A trigger zone across the container. It keeps the object names of the
// colliders inside it (listName) and lights while it holds any: the line's
// material colour "_Color" turns activeColor, and back to inActiveColor once
// the last one has left. Only a line registered with a game (AddObject, or
// the game's automatic registration at begin) reports to it: the first name
// in calls Game::OnCheckCorrect, the last name out Game::SetCancel.
class LineItem : public GameItem {
 public:
  engine::Ref<engine::MeshRenderer> render;                  // the line's visual (optional)
  engine::Ref<engine::GameObject> objGlow;                   // a halo shown while lit (optional)
  engine::Color activeColor = engine::Color(1.0f, 0.85f, 0.3f, 1.0f);
  engine::Color inActiveColor = engine::Color(0.45f, 0.4f, 0.36f, 1.0f);
  std::vector<std::string> listName;

  // At least one piece is inside.
  bool GetCorrect() const { return !listName.empty(); }

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  // The two halves of the trigger calls, by the other collider's object
  // name; a name already held is ignored on entry, and an exit of a name not
  // held changes nothing but the colour of an empty line. O(names held).
  void Enter(const std::string& name);
  void Exit(const std::string& name);

 private:
  void Show(bool lit);
};

}  // namespace PopCornGame
