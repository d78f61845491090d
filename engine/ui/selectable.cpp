/*
 * Tracks the pointer state of UI controls, shows it as a tint and a press scale, and builds
 * buttons and toggles on top. The pointer handlers only set flags; Refresh works out the state
 * from them and starts a fade when it differs from the one last shown. OnEnable adds the control
 * to the UISystem and OnDisable takes it out and puts its look back to rest. Button and Toggle act
 * on clicks only while active and interactable, and Toggle also keeps its mark in step with isOn.
 */
#include <array>

#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

constexpr std::array<std::pair<SelectableTransition, const char*>, 2> TRANSITIONS{{
    {SelectableTransition::None, "None"},
    {SelectableTransition::ColorTint, "ColorTint"},
}};
constexpr std::array<std::pair<ToggleTransition, const char*>, 2> TOGGLE_TRANSITIONS{{
    {ToggleTransition::None, "None"},
    {ToggleTransition::Fade, "Fade"},
}};

constexpr float TOGGLE_FADE_SECONDS = 0.1f;

}  // namespace

// The argument's value is unused; its type alone picks the overload.
std::span<const std::pair<SelectableTransition, const char*>> EnumNames(SelectableTransition) { return TRANSITIONS; }
std::span<const std::pair<ToggleTransition, const char*>> EnumNames(ToggleTransition) { return TOGGLE_TRANSITIONS; }

void ColorBlock::Fields(RecordFields<ColorBlock>& f) {
  f.Field("normalColor", &ColorBlock::normalColor);
  f.Field("highlightedColor", &ColorBlock::highlightedColor);
  f.Field("pressedColor", &ColorBlock::pressedColor);
  f.Field("disabledColor", &ColorBlock::disabledColor);
  f.Field("colorMultiplier", &ColorBlock::colorMultiplier);
  f.Field("fadeDuration", &ColorBlock::fadeDuration);
}

// ---- Selectable --------------------------------------------------------------

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // One enabled group that is not interactable, on this object or an ancestor, is enough to
  // disable the control.
  for (const Transform* t = GetTransform(); t; t = t->GetParent()) {
    bool stop = false;
    for (const CanvasGroup* group : t->GetGameObject()->GetComponents<CanvasGroup>()) {
      if (!group->IsEnabled()) continue;
      if (!group->interactable) return false;
      // The walk stops only after all groups on this object have been looked at, so a sibling
      // group can still disable the control.
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

// The order of the tests sets the priority. A pressed control stays Pressed when the pointer
// slides off it, because only release or disabling clears pointerDown_.
Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  UISystem::Current().Add(this);
  ShowState(true);
}

void Selectable::OnDisable() {
  // During shutdown the world or its UI system may already be gone, so neither is assumed here.
  if (World* world = World::TryCurrent())
    if (UISystem* ui = world->FindSystem<UISystem>()) ui->Remove(this);
  pointerDown_ = pointerInside_ = false;
  // restScale_ is only meaningful while a press is blended in; at zero the object's scale is left
  // alone.
  if (pressBlend_ > 0.0f) GetTransform()->SetLocalScale(restScale_);
  pressBlend_ = 0.0f;
  ShowState(true);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void Selectable::ShowState(bool instant) {
  // The state is recorded even when there is nothing to tint, otherwise Refresh would come back
  // here on every call.
  shownState_ = CurrentState();
  shown_ = true;
  Graphic* graphic = targetGraphic.Get();
  if (transition != SelectableTransition::ColorTint || !graphic) return;
  Color c = colors.normalColor;
  switch (shownState_) {
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
    case State::Normal: break;
  }
  const float m = colors.colorMultiplier;
  graphic->CrossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::Refresh(float unscaledDt) {
  const State state = CurrentState();
  if (!shown_ || state != shownState_) ShowState(false);

  // Press feedback: ease the object's scale toward pressedScale and back.
  const float target = state == State::Pressed && pressedScale != 1.0f ? 1.0f : 0.0f;
  if (pressBlend_ == target) return;
  Transform* t = GetTransform();
  // The resting scale is read when a blend starts, so scale changes made between presses are kept.
  // Changes made during a blend are overwritten below.
  if (pressBlend_ == 0.0f) restScale_ = t->GetLocalScale();
  // With a fadeDuration of 0.1 s and a frame of 0.02 s the blend moves 0.2, so a full press takes
  // five frames. A duration of zero jumps straight to the target.
  const float step = colors.fadeDuration > 0.0f ? unscaledDt / colors.fadeDuration : 1.0f;
  pressBlend_ = math::MoveTowards(pressBlend_, target, step);
  // At a blend of 0 the factor is 1, which gives the resting scale back. Halfway to a pressedScale
  // of 0.9 it is 0.95.
  t->SetLocalScale(restScale_ * math::Lerp(1.0f, pressedScale, pressBlend_));
}

// ---- Button ------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ------------------------------------------------------------------

void Toggle::OnEnable() {
  Selectable::OnEnable();
  shownOn_ = isOn;
  ShowGraphic(true);
}

void Toggle::SetIsOn(bool value) {
  if (value == isOn) return;
  // The state is stored before the event goes out, so listeners already see the new isOn. Setting
  // the same value again raises no event.
  SetIsOnWithoutNotify(value);
  onValueChanged.Invoke(Value(value));
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn = value;
  shownOn_ = value;
  ShowGraphic(false);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn);
}

void Toggle::Refresh(float unscaledDt) {
  Selectable::Refresh(unscaledDt);
  // Catches code that wrote the isOn field directly. The mark then switches at once and
  // onValueChanged is not raised.
  if (isOn == shownOn_) return;
  shownOn_ = isOn;
  ShowGraphic(true);
}

void Toggle::ShowGraphic(bool instant) {
  Graphic* mark = graphic.Get();
  if (!mark) return;
  const bool fade = !instant && toggleTransition == ToggleTransition::Fade;
  mark->CrossFadeAlpha(isOn ? 1.0f : 0.0f, fade ? TOGGLE_FADE_SECONDS : 0.0f, true);
}

DW_REGISTER_COMPONENT(Selectable, "Selectable") {
  t.Field("interactable", &Selectable::interactable);
  t.Field("transition", &Selectable::transition);
  t.Field("colors", &Selectable::colors);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("pressedScale", &Selectable::pressedScale);
}

DW_REGISTER_COMPONENT(Button, "Button") {
  t.Base<Selectable>();
  t.Field("onClick", &Button::onClick);
}

DW_REGISTER_COMPONENT(Toggle, "Toggle") {
  t.Base<Selectable>();
  t.Field("isOn", &Toggle::isOn);
  t.Field("toggleTransition", &Toggle::toggleTransition);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  // Calling this by name raises onValueChanged, unlike writing the isOn field.
  t.Method("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
