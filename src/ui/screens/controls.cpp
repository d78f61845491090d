/*
 * Turns one controls table into both the working key bindings and the screen that explains them.
 * ApplyControls copies the cursor settings and the current mini-game's bindings into the input
 * system's cursor. ControlsView asks the same kind of table for its rows and builds a line of
 * label and keys for each. Because both sides read the table, a changed key shows up in play and
 * on the screen, apart from a few entries that Rows and the view add themselves.
 */
#include "src/ui/screens/controls.h"

#include <algorithm>

#include "engine/ui/ui.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/progression/progression.h"
#include "src/games/framework/framework.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_support.h"

// ---- the table -------------------------------------------------------------------

void ControlsTable::GameBinding::Fields(engine::RecordFields<GameBinding>& f) {
  f.Field("action", &GameBinding::action);
  f.Field("key", &GameBinding::key);
  f.Field("at", &GameBinding::at);
}

void ControlsTable::GameControls::Fields(engine::RecordFields<GameControls>& f) {
  f.Field("miniGame", &GameControls::miniGame);
  f.Field("bindings", &GameControls::bindings);
}

ControlsTable* ControlsTable::Load() { return engine::World::Current().Assets().Load<ControlsTable>(ASSET_PATH); }

// Collects the bindings of each entry whose miniGame matches, in table order, and leaves out those
// without a key. A name that has no entry gives an empty list, which ApplyControls uses to clear
// the previous game's bindings.
std::vector<engine::DirectBinding> ControlsTable::BindingsOf(const std::string& miniGame) const {
  std::vector<engine::DirectBinding> out;
  for (const GameControls& game : games)
    if (game.miniGame == miniGame)
      for (const GameBinding& b : game.bindings)
        if (b.key != engine::KeyCode::None) out.push_back({b.key, b.at});
  return out;
}

std::vector<ControlsTable::Row> ControlsTable::Rows() const {
  const engine::NavigationKeys& k = cursor.keys;
  std::vector<engine::KeyCode> move;
  // The order here, left, up, right, down, is the order shown. The stable partition below keeps it
  // within the keyboard keys and within the pad keys.
  for (const auto* keys : {&k.left, &k.up, &k.right, &k.down}) move.insert(move.end(), keys->begin(), keys->end());
  // Keyboard keys first, then the pad's, as the screen shows them.
  std::stable_partition(move.begin(), move.end(), [](engine::KeyCode key) { return !engine::IsPadKey(key); });
  // The first value is the action, which the view also uses as the text ID of the label. The last
  // one asks the view to add the left stick, which has no key code of its own in these lists.
  std::vector<Row> rows{{"CONTROLS_MOVE", move, true},     {"CONTROLS_PRESS", k.press, false},
                        {"CONTROLS_CONFIRM", k.submit, false}, {"CONTROLS_BACK", k.back, false},
                        {"CONTROLS_NEXT", k.next, false},     {"CONTROLS_PREVIOUS", k.previous, false},
                        // Fine steering is the cursor's own (Shift or the pad's X held), not a table entry.
                        {"CONTROLS_FINE", {engine::KeyCode::LeftShift, engine::KeyCode::PadX}, false}};
  // The rows of all games are listed, whichever one is running, after the common ones.
  for (const GameControls& game : games)
    for (const GameBinding& b : game.bindings) rows.push_back({b.action, {b.key}, false});
  return rows;
}

std::string ControlsTable::KeyLabel(engine::KeyCode key) {
  using engine::KeyCode;
  switch (key) {
    case KeyCode::LeftArrow: return "\u2190";
    case KeyCode::UpArrow: return "\u2191";
    case KeyCode::RightArrow: return "\u2192";
    case KeyCode::DownArrow: return "\u2193";
    case KeyCode::Return: return "Enter";
    case KeyCode::Escape: return "Esc";
    // Both shift keys share one label, since the player need not tell them apart.
    case KeyCode::LeftShift:
    case KeyCode::RightShift: return "Shift";
    case KeyCode::PadA: return "\u24B6";  // circled letters, as pads print them
    case KeyCode::PadB: return "\u24B7";
    case KeyCode::PadX: return "\u24CD";
    case KeyCode::PadY: return "\u24CE";
    case KeyCode::PadBack: return "Back";
    case KeyCode::PadStart: return "Start";
    case KeyCode::PadLeftShoulder: return "LB";
    case KeyCode::PadRightShoulder: return "RB";
    // The cross sets the pad's directions apart from the keyboard arrows, which are shown as a
    // bare arrow.
    case KeyCode::PadLeft: return "\u271A\u2190";  // a cross for the direction pad
    case KeyCode::PadUp: return "\u271A\u2191";
    case KeyCode::PadRight: return "\u271A\u2192";
    case KeyCode::PadDown: return "\u271A\u2193";
    default: {
      std::string name = engine::KeyCodeName(key);
      // Drops the five letters of the prefix, so a name like "Alpha1" is shown as "1".
      if (name.rfind("Alpha", 0) == 0) name = name.substr(5);
      return name;
    }
  }
}

DW_REGISTER_ASSET(ControlsTable, "ControlsTable") {
  t.Field("cursor", &ControlsTable::cursor);
  t.Field("games", &ControlsTable::games);
}

// ---- applying it ---------------------------------------------------------------------

namespace {

// Each step may find nothing, for instance when no game is running; the result is then an empty
// name.
std::string CurrentMiniGame() {
  GameApplication* application = GameApplication::Instance();
  engine::Component* game = application ? application->GetCurrentGame() : nullptr;
  engine::Scene* scene = game ? game->GetGameObject()->GetScene() : nullptr;
  return scene ? BaseGame::MiniGameName(scene->GetName()) : "";
}

// Compares field by field, so a field added to the cursor settings or navigation keys must be
// added here too. Otherwise ApplyControls would not notice a table that differs only in that
// field.
bool SameSettings(const engine::CursorSettings& a, const engine::CursorSettings& b) {
  const engine::NavigationKeys &x = a.keys, &y = b.keys;
  return a.startSpeed == b.startSpeed && a.maxSpeed == b.maxSpeed && a.accelerationSeconds == b.accelerationSeconds &&
         a.deadZone == b.deadZone && x.left == y.left && x.right == y.right && x.up == y.up && x.down == y.down &&
         x.press == y.press && x.submit == y.submit && x.back == y.back && x.next == y.next && x.previous == y.previous;
}

}  // namespace

// Can be called repeatedly: settings and bindings are written only when they differ from what the
// cursor already has. Without an input system or a table the cursor is left as it is.
void ApplyControls() {
  engine::InputSystem* input = engine::World::Current().FindSystem<engine::InputSystem>();
  ControlsTable* table = input ? ControlsTable::Load() : nullptr;
  if (!table) return;
  engine::KeyCursor& cursor = input->Cursor();
  if (!SameSettings(cursor.settings, table->cursor)) cursor.settings = table->cursor;
  std::vector<engine::DirectBinding> bindings = table->BindingsOf(CurrentMiniGame());
  // An empty list counts as a difference too, so leaving a game with bindings of its own removes
  // them from the cursor.
  if (bindings != cursor.DirectBindings()) cursor.SetDirectBindings(std::move(bindings));
}

// ---- the screen ----------------------------------------------------------------------

void ControlsButton::Open() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  screens::PushIfPresent("UI/Views/Controls", UILayer::FOREGROUND);
}

namespace {

// Makes a text that fills the part of its parent between the two anchors, as sizeDelta is zero. It
// is returned inactive: the caller finishes the wiring and must then activate it, or it stays
// hidden.
engine::Text* AddText(engine::Transform* parent, const std::string& name, engine::Vector2 anchorMin,
                      engine::Vector2 anchorMax, engine::TextAnchor alignment) {
  engine::GameObject* o = engine::GameObject::Create(name, parent);
  // Inactive until its parts are wired: they look for their text when enabled.
  o->SetActive(false);
  auto* rect = o->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->sizeDelta = {0, 0};
  auto* text = o->AddComponent<engine::Text>();
  text->fontSize = 48;
  text->alignment = alignment;
  text->raycastTarget = false;
  // The size is fitted between 28 and 48, so a long translation or key list shrinks before it runs
  // out of room.
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 28;
  text->resizeTextMaxSize = 48;
  text->color = engine::Color(0.36f, 0.23f, 0.16f, 1.0f);
  o->AddComponent<AutoLoadFontUGUI>()->UpdateText = text;
  return text;
}

}  // namespace

void ControlsView::OnLoaded() {
  lines_.clear();
  // A table set on the view comes first; the shared asset is only loaded when there is none.
  const ControlsTable* controls = table.Get() ? table.Get() : ControlsTable::Load();
  engine::Transform* parent = list.Get();
  if (!controls || !parent) {
    platform::log::Warning("Screens: the controls screen has no controls table or no list; it shows no rows");
    return;
  }
  float y = 0;
  for (const ControlsTable::Row& row : controls->Rows()) {
    std::string keyboard, pad;
    for (engine::KeyCode key : row.keys) {
      // The reference picks the half of the line this key belongs to, and two spaces separate the
      // keys within a half.
      std::string& side = engine::IsPadKey(key) ? pad : keyboard;
      side += (side.empty() ? "" : "  ") + ControlsTable::KeyLabel(key);
    }
    // The combination is not in the table's list of previous keys. It is put in front of them when
    // Tab is one of the next keys, so the screen shows the reverse step as well.
    if (row.action == "CONTROLS_PREVIOUS" && std::count(controls->cursor.keys.next.begin(), controls->cursor.keys.next.end(),
                                                        engine::KeyCode::Tab))
      keyboard = "Shift+Tab" + std::string(keyboard.empty() ? "" : "  ") + keyboard;
    if (row.leftStick) pad += (pad.empty() ? "" : "  ") + Localization::GetTextWithID("CONTROLS_LEFT_STICK");
    const std::string keys = keyboard.empty() || pad.empty() ? keyboard + pad : keyboard + "   |   " + pad;
    lines_.push_back(row.action + "|" + keys);

    engine::GameObject* line = engine::GameObject::Create(row.action, parent);
    auto* rect = line->AddComponent<engine::RectTransform>();
    // The line spans the full width and hangs from the top edge of the list, so y runs downwards:
    // 0, -rowHeight, -2 * rowHeight and so on.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, y};
    rect->sizeDelta = {0, rowHeight};
    engine::Text* label = AddText(line->GetTransform(), "Label", {0, 0}, {0.45f, 1}, engine::TextAnchor::MiddleLeft);
    auto* localized = label->GetGameObject()->AddComponent<AutoLoadLocalizationUGUI>();
    // The text ID and target must be set before the label is activated below, because the
    // component looks for its text when enabled.
    localized->String_ID = row.action;
    localized->UpdateText = label;
    label->GetGameObject()->SetActive(true);
    engine::Text* keyText = AddText(line->GetTransform(), "Keys", {0.45f, 0}, {1, 1}, engine::TextAnchor::MiddleRight);
    // Key names are written directly and get no localization component; only the label at the left
    // has one.
    keyText->text = keys;
    keyText->GetGameObject()->SetActive(true);
    y -= rowHeight;
  }
}

DW_REGISTER_COMPONENT(ControlsButton, "ControlsButton") { t.Method("Open", &ControlsButton::Open); }

// Only the table, the list and the row height are registered; lines_ is rebuilt by OnLoaded.
DW_REGISTER_COMPONENT(ControlsView, "ControlsView") {
  t.Base<UIView>();
  t.Field("table", &ControlsView::table);
  t.Field("list", &ControlsView::list);
  t.Field("rowHeight", &ControlsView::rowHeight);
}
