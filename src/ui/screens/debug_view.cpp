/*
 * Shows the console's log as one coloured text and passes typed commands to that console. While
 * the view is loaded, a listener on the terminal's console calls UpdateLog at each change, which
 * rebuilds the whole text, resizes the scroll content and jumps to the bottom. The terminal and
 * listener number are kept together so that Unsubscribe can undo exactly that registration. The
 * HUD switch has no effect until Init has supplied the game view.
 */
#include <algorithm>

#include "platform/console/console.h"
#include "src/core/progression/progression.h"
#include "src/ui/screens/screens.h"

namespace {

platform::console::Console* ConsoleOf(Terminal* terminal) { return terminal ? &terminal->GetConsole() : nullptr; }

Terminal* CurrentTerminal() {
  GameApplication* app = GameApplication::Instance();
  return app ? app->GetTerminal() : nullptr;
}

// A word joiner after every "<" keeps a log line's own text from being read
// as size or colour tags (a typed "<size=99999>" would otherwise render huge).
void AppendPlain(std::string& out, const std::string& text) {
  for (char c : text) {
    out += c;
    if (c == '<') out += "\u2060";
  }
}

}  // namespace

void DebugView::OnLoaded() {
  UIView::OnLoaded();
  showConsole = false;
  if (engine::GameObject* panel = consolePanel.Get()) panel->SetActive(false);
  UpdateLog();
  if (Terminal* terminal = CurrentTerminal()) {
    // The listener holds a Ref and checks it at each call, so a log change arriving after the view
    // is gone does nothing.
    engine::Ref<DebugView> self(this);
    subscribedTerminal_ = terminal;
    logSubscription_ = terminal->GetConsole().AddLogChangedListener([self] {
      if (DebugView* view = self.Get()) view->UpdateLog();
    });
  }
}

void DebugView::OnUnloaded() {
  UIView::OnUnloaded();
  Unsubscribe();
}

void DebugView::OnDestroy() { Unsubscribe(); }

// Runs on unload and again on destroy. It goes to the terminal subscribed to, not the current one,
// which may differ by then; clearing both members leaves the second call nothing to remove.
void DebugView::Unsubscribe() {
  if (platform::console::Console* console = ConsoleOf(subscribedTerminal_.Get()))
    console->RemoveLogChangedListener(logSubscription_);
  subscribedTerminal_ = nullptr;
  logSubscription_ = 0;
}

void DebugView::Init(GameView* view) { hud = view; }

void DebugView::UpdateLog() {
  stringBuilder.clear();
  if (platform::console::Console* console = ConsoleOf(CurrentTerminal())) {
    for (const platform::console::LogLine& line : console->Lines()) {
      stringBuilder += "<color=#" + platform::console::ColorHex(line.kind) + ">";
      // Only the line's own text goes through AppendPlain; the colour tags around it must stay
      // intact to work as tags.
      AppendPlain(stringBuilder, line.text);
      stringBuilder += "</color>\n";
    }
  }
  if (engine::Text* text = logText.Get()) {
    text->text = stringBuilder;
    FitContent(*text);
  }
  ScrollToBottom();
}

// The scroll view needs the content as tall as the log (at least the view).
void DebugView::FitContent(engine::Text& text) {
  engine::ScrollRect* scroll = logScrollRect.Get();
  engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
  if (!content) return;
  engine::RectTransform* view = scroll->viewport ? scroll->viewport.Get() : scroll->GetComponent<engine::RectTransform>();
  const float viewHeight = view ? view->GetRect().height : 0.0f;
  const engine::RectTransform* textRect = text.GetRectTransform();
  // The margin is the height the content has beyond the text. With content 500 and text 480 it is
  // 20, so a log needing 900 gives 920, while one needing 100 gives 120 and is raised to a view
  // height of 600.
  const float margin = textRect ? content->GetRect().height - textRect->GetRect().height : 0.0f;
  const float width = textRect ? textRect->GetRect().width : content->GetRect().width;
  const float needed = text.GetPreferredSize(width).y + margin;
  content->SetSizeWithCurrentAnchors(1, std::max(viewHeight, needed));
}

void DebugView::ScrollToBottom() {
  engine::ScrollRect* scroll = logScrollRect.Get();
  if (!scroll) return;
  // Zero is the bottom end of the vertical scroll range, where the newest lines are.
  scroll->SetVerticalNormalizedPosition(0.0f);
  // Keeps it settling at the bottom while the new text is laid out.
  scroll->SetVelocity({0.0f, 1000.0f});
}

void DebugView::ToggleConsole() {
  showConsole = !showConsole;
  if (engine::GameObject* panel = consolePanel.Get()) panel->SetActive(showConsole);
  if (showConsole) ScrollToBottom();
}

void DebugView::ToggleHUD() {
  if (GameView* view = hud.Get()) view->SetVisible(!view->IsVisible());
}

void DebugView::ResetGame() {
  if (GameApplication* app = GameApplication::Instance()) app->ResetGame();
}

void DebugView::EnterCommand() {
  engine::InputField* field = commandInput.Get();
  if (!field) return;
  if (platform::console::Console* console = ConsoleOf(CurrentTerminal())) console->Run(field->text);
  // The field is emptied even when no console took the command, and without telling its change
  // listeners.
  field->SetTextWithoutNotify("");
}

DW_REGISTER_COMPONENT(DebugView, "DebugView") {
  t.Base<UIView>();
  t.Field("logText", &DebugView::logText);
  t.Field("commandInput", &DebugView::commandInput);
  t.Field("consolePanel", &DebugView::consolePanel);
  t.Field("logScrollRect", &DebugView::logScrollRect);
  t.Method("ToggleConsole", &DebugView::ToggleConsole);
  t.Method("ToggleHUD", &DebugView::ToggleHUD);
  t.Method("ResetGame", &DebugView::ResetGame);
  t.Method("EnterCommand", &DebugView::EnterCommand);
}
