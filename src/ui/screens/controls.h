#pragma once
// Keyboard and pad controls of the game: the controls table (content at
// "Settings/Controls"), the navigation the engine asks the game for (the
// top view is the focus scope, back presses its close button), and the
// controls screen ("UI/Views/Controls") that lists the table's bindings,
// opened by a ControlsButton.
//
// The table, as content:
//   { "type": "ControlsTable",
//     "cursor": { "startSpeed": 0.3, "maxSpeed": 1.2, "accelerationSeconds": 0.6, "deadZone": 0.2,
//                 "keys": { "left": ["LeftArrow", "PadLeft"], ..., "back": ["Escape", "PadB"] } },
//     "games": [ { "miniGame": "Slice", "bindings": [ { "action": "CONTROLS_...", "key": "Z", "at": [0.5, 0.5] } ] } ] }
// The cursor's settings and keys go to the keyboard cursor while the keys are
// in use; the bindings of the mini-game being played become its direct
// bindings (a key that presses at a fixed place of the view).
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/ui/viewstack/viewstack.h"

class ControlsTable : public engine::Asset {
 public:
  static constexpr const char* ASSET_PATH = "Settings/Controls";

  struct GameBinding {
    std::string action;  // the text id of what the key does
    engine::KeyCode key = engine::KeyCode::None;
    engine::Vector2 at{0.5f, 0.5f};
    static void Fields(engine::RecordFields<GameBinding>& f);
  };
  struct GameControls {
    std::string miniGame;
    std::vector<GameBinding> bindings;
    static void Fields(engine::RecordFields<GameControls>& f);
  };
  // One line of the controls screen: what is done, with which keys and pad buttons.
  struct Row {
    std::string action;  // text id
    std::vector<engine::KeyCode> keys;
    bool leftStick = false;
  };

  engine::CursorSettings cursor;
  std::vector<GameControls> games;

  // The packaged table; null, with the content loader's line, when it does not load.
  static ControlsTable* Load();
  // The mini-game's direct bindings (none for a game the table does not name).
  std::vector<engine::DirectBinding> BindingsOf(const std::string& miniGame) const;
  // The lines of the controls screen: the navigation, then each game's bindings.
  std::vector<Row> Rows() const;
  // How a key is written on the screen ("←", "Space", "Pad A").
  static std::string KeyLabel(engine::KeyCode key);
};

// Puts the table's cursor settings and the current mini-game's bindings on
// the keyboard cursor (a few comparisons when nothing changed). Called by the
// navigation each frame the keys are in use.
void ApplyControls();

// Opens the controls screen (wired from a button on the settings screen).
class ControlsButton : public engine::Component {
 public:
  void Open();
};

// The controls screen: a list of the table's rows, each with its text and
// the keyboard and pad keys that do it; built when the view loads.
class ControlsView : public UIView {
 public:
  engine::AssetRef<ControlsTable> table;
  engine::Ref<engine::Transform> list;  // the rows go under it, top down
  float rowHeight = 110.0f;             // canvas units

  void OnLoaded() override;
  // The lines as shown: "text id|keys", for tests.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};
