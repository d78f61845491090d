/*
 * Runs a single-line text field: focus, typing, deletion, change events and the caret. A left
 * press or a direct call gives the field UISystem's one focus, and only the focused field reads
 * the keyboard in Update. Each edit goes through Append or DeleteLast, then ShowText copies the
 * text to the label and switches the placeholder. Leaving the edit raises onEndEdit, except when
 * the field is disabled, which drops the focus silently.
 */
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

// Backspace held down deletes again after a pause, then steadily.
constexpr float REPEAT_DELAY_SECONDS = 0.5f;
constexpr float REPEAT_INTERVAL_SECONDS = 0.05f;

// Length of the UTF-8 sequence a lead byte starts (1 for stray continuation bytes).
std::size_t SequenceLength(unsigned char lead) {
  // Tested from the highest range down, since each lower bound also matches the longer sequences.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Changes only the horizontal part, so the text stays in its upper, middle or lower row.
TextAnchor RightAligned(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return TextAnchor::UpperRight;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return TextAnchor::LowerRight;
    default: return TextAnchor::MiddleRight;
  }
}

// Counts every byte that is not a continuation byte: "é" is two bytes in UTF-8 but counts as one.
std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool InputField::IsFocused() const {
  World* world = World::TryCurrent();
  UISystem* ui = world ? world->FindSystem<UISystem>() : nullptr;
  return ui && ui->FocusedField() == this;
}

void InputField::Awake() {
  Selectable::Awake();
  ShowText();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  ShowText();
}

void InputField::OnDisable() {
  // A field that goes away (its panel closed) drops the edit: nothing is submitted.
  if (IsFocused()) UISystem::Current().SetFocused(nullptr);
  Selectable::OnDisable();
}

void InputField::ActivateInputField() {
  // A field that is already focused returns here, so a second press does not restart the caret's
  // blink or end the edit.
  if (!IsActiveAndEnabled() || !IsInteractable() || IsFocused()) return;
  UISystem& ui = UISystem::Current();
  // The other field finishes first, so its onEndEdit handlers run before this field takes the
  // focus.
  if (InputField* other = ui.FocusedField()) other->DeactivateInputField();
  ui.SetFocused(this);
  focusTime_ = Time::UnscaledTime();
  backspaceHeld_ = 0.0f;
}

void InputField::DeactivateInputField() {
  if (!IsFocused()) return;
  // The focus is cleared before the event, so a handler sees the field as unfocused, and calling
  // this again from there does nothing.
  UISystem::Current().SetFocused(nullptr);
  onEndEdit.Invoke(Value(text));
}

void InputField::SetTextWithoutNotify(const std::string& value) {
  const std::string copy = value;  // value may be `text` itself
  text.clear();
  // Goes through the typing filter, so control characters are dropped and characterLimit applies
  // to text set from code as well.
  Append(copy);
  ShowText();
}

void InputField::SetText(const std::string& value) {
  const std::string before = text;
  SetTextWithoutNotify(value);
  // Compares the filtered result, not the argument: a value that is cut back to the present text
  // raises no event.
  if (text != before) onValueChanged.Invoke(Value(text));
}

bool InputField::Append(const std::string& typed) {
  bool changed = false;
  std::size_t count = CodePoints(text);
  for (std::size_t i = 0; i < typed.size();) {
    // Limited to the bytes left, so a sequence cut off at the end of the input cannot run past it.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
    const unsigned char lead = static_cast<unsigned char>(typed[i]);
    const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);  // one line: no breaks, tabs or escapes
    const bool stray = (lead & 0xC0) == 0x80;
    if (!control && !stray) {
      // The limit counts code points, not bytes, and zero or less means no limit. With a limit of
      // 3 and "ab" present, typing "cd" adds only "c".
      if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
      text.append(typed, i, length);
      ++count;
      changed = true;
    }
    i += length;
  }
  return changed;
}

bool InputField::DeleteLast() {
  if (text.empty()) return false;
  // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
  // whole and the text never ends in half of one.
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
  return true;
}

void InputField::Update() {
  if (!IsFocused()) return;
  // A press that did not land on this field ends the edit.
  if (Input::GetMouseButtonDown(0) && pressFrame_ != Time::FrameCount()) {
    DeactivateInputField();
    return;
  }
  bool changed = Append(Input::InputString());
  if (Input::GetKeyDown(KeyCode::Backspace)) {
    // DeleteLast stands first because the short-circuit would otherwise skip the deletion when
    // typing had already changed the text.
    changed = DeleteLast() || changed;
    backspaceHeld_ = 0.0f;
    backspaceRepeat_ = 0.0f;
  } else if (Input::GetKey(KeyCode::Backspace)) {
    backspaceHeld_ += Time::UnscaledDeltaTime();
    if (backspaceHeld_ >= REPEAT_DELAY_SECONDS) {
      backspaceRepeat_ += Time::UnscaledDeltaTime();
      // A slow frame makes up its missed repeats: with 0.12 seconds gathered, two characters go
      // and about 0.02 seconds carry over. Unscaled time keeps this working while the game is
      // paused.
      while (backspaceRepeat_ >= REPEAT_INTERVAL_SECONDS) {
        backspaceRepeat_ -= REPEAT_INTERVAL_SECONDS;
        changed = DeleteLast() || changed;
      }
    }
  }
  if (changed) {
    focusTime_ = Time::UnscaledTime();  // the caret shows while typing
    ShowText();
    // Raised once per frame, however many characters were added or removed, and after the label is
    // up to date.
    onValueChanged.Invoke(Value(text));
  }
  if (Input::GetKeyDown(KeyCode::Return)) {
    // Ends the edit first, so onEndEdit comes before onSubmit and submit handlers find the field
    // unfocused.
    DeactivateInputField();
    onSubmit.Invoke(Value(text));
  }
}

void InputField::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  if (eventData.button != InputButton::Left) return;
  // Marks the press as this field's own. Update compares the frame number, so the press that gives
  // the focus, or lands on the focused field again, does not end the edit; this must be set before
  // Update runs in that frame.
  pressFrame_ = Time::FrameCount();
  ActivateInputField();
}

void InputField::ShowText() {
  if (Text* label = textComponent.Get()) {
    label->richText = false;  // typed text is shown as typed
    label->text = text;
    // Taken only once, because the lines below overwrite the label's alignment; reading it again
    // would make a temporary right alignment permanent.
    if (!alignmentKept_) baseAlignment_ = label->alignment;
    alignmentKept_ = true;
    // A line longer than the field shows its end, where the typing happens.
    const RectTransform* area = label->GetRectTransform();
    const bool overflows = !text.empty() && area && label->GetPreferredSize().x > area->GetRect().width;
    label->alignment = overflows ? RightAligned(baseAlignment_) : baseAlignment_;
  }
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text.empty());
}

void InputField::PopulateCaret(UiBatch& batch, const UiContext& context) {
  Text* label = textComponent.Get();
  if (!IsFocused() || !label || !label->IsActiveAndEnabled()) return;
  if (caretBlinkRate > 0) {
    // Shown for the first half of each cycle, counted from focusTime_. At a rate of 2 that is 0.25
    // seconds on and 0.25 off; a rate of zero or less keeps the caret steady.
    const float phase = std::fmod((Time::UnscaledTime() - focusTime_) * caretBlinkRate, 1.0f);
    if (phase >= 0.5f) return;
  }
  const RectTransform* rect = label->GetRectTransform();
  if (!rect) return;

  // The caret stands after the text, in the label's rectangle, one line high.
  const Rect area = rect->GetRect();
  const float lineHeight = static_cast<float>(label->fontSize) * 1.2f;
  const float width = text.empty() ? 0.0f : label->GetPreferredSize().x;
  // Reads the label's present alignment, which ShowText may have turned to the right, so the caret
  // follows the text as drawn.
  const gfx::HorizontalAlign h = label->alignment == TextAnchor::UpperCenter || label->alignment == TextAnchor::MiddleCenter ||
                                         label->alignment == TextAnchor::LowerCenter
                                     ? gfx::HorizontalAlign::Center
                                 : label->alignment == TextAnchor::UpperRight || label->alignment == TextAnchor::MiddleRight ||
                                         label->alignment == TextAnchor::LowerRight
                                     ? gfx::HorizontalAlign::Right
                                     : gfx::HorizontalAlign::Left;
  // In an area 200 wide starting at 0, centred text 80 wide begins at 60, which puts the caret at
  // 140.
  const float textLeft = h == gfx::HorizontalAlign::Left     ? area.x
                         : h == gfx::HorizontalAlign::Center ? area.x + (area.width - width) * 0.5f
                                                             : area.x + area.width - width;
  // Middle alignment is the default; y grows upwards, so the upper row is measured down from the
  // top edge.
  float y = area.y + (area.height - lineHeight) * 0.5f;
  if (label->alignment == TextAnchor::UpperLeft || label->alignment == TextAnchor::UpperCenter ||
      label->alignment == TextAnchor::UpperRight)
    y = area.y + area.height - lineHeight;
  else if (label->alignment == TextAnchor::LowerLeft || label->alignment == TextAnchor::LowerCenter ||
           label->alignment == TextAnchor::LowerRight)
    y = area.y;

  const ui_detail::Affine2 a = ui_detail::Affine2::Of(*label->GetTransform());
  const float sx = glm::length(a.ex), sy = glm::length(a.ey), scale = batch.scaleFactor;
  if (!(sx > 0) || !(sy > 0) || !(scale > 0)) return;
  // Held at the area's right edge, so text wider than the label does not push the caret outside
  // it.
  const Vector2 corner = a.Apply({std::min(textLeft + width, area.x + area.width), y});
  UiDrawItem item;
  item.draw.rect = {corner.x / scale, corner.y / scale, caretWidth * sx / scale, lineHeight * sy / scale};
  item.draw.color = {caretColor.r, caretColor.g, caretColor.b, caretColor.a};
  item.draw.alpha = context.alpha;
  item.draw.clip = ui_detail::ClipIn(context, scale);
  batch.items.push_back(std::move(item));
}

DW_REGISTER_COMPONENT(InputField, "InputField") {
  t.Base<Selectable>();
  t.Field("text", &InputField::text);
  t.Field("textComponent", &InputField::textComponent);
  t.Field("placeholder", &InputField::placeholder);
  t.Field("characterLimit", &InputField::characterLimit);
  t.Field("caretColor", &InputField::caretColor);
  t.Field("caretWidth", &InputField::caretWidth);
  t.Field("caretBlinkRate", &InputField::caretBlinkRate);
  t.Field("onValueChanged", &InputField::onValueChanged);
  t.Field("onEndEdit", &InputField::onEndEdit);
  t.Field("onSubmit", &InputField::onSubmit);
  t.Method("ActivateInputField", &InputField::ActivateInputField);
  t.Method("DeactivateInputField", &InputField::DeactivateInputField);
}

}  // namespace engine
