#include "src/core/events/events.h"
#include "src/core/utils/logger.h"
#include "src/localization/localization.h"

namespace {

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

// Shows a looked-up text on the wired text, or on the label's own text
// (with the warning that names the object) when none is wired.
template <class TextT>
void ShowText(engine::Component& label, engine::Ref<TextT>& wired, std::string text) {
  if (!wired) {
    Logger::Warning("Missing update text for object: " + label.GetGameObject()->GetName(), Logger::TAG);
    wired = label.GetComponent<TextT>();
  }
  TextT* target = wired.Get();
  if (target && !IsBlank(text)) target->text = std::move(text);
}

// The current language's info and the text to give its font, or nulls.
template <class TextT>
std::pair<LanguageInfo*, TextT*> FontTarget(engine::Component& label, const engine::Ref<TextT>& wired) {
  Localization* localization = Localization::Instance();
  LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
  if (!info) return {nullptr, nullptr};
  TextT* target = wired ? wired.Get() : label.GetComponent<TextT>();
  return {info, target};
}

FontMaterial* MaterialFor(const LanguageInfo& info, bool outline) {
  return outline ? info.OutlineMaterial.Get() : info.RegularMaterial.Get();
}

// A refresh that does nothing once the label is gone.
template <class Label>
std::function<void()> RefreshOf(Label* label, void (Label::*refresh)()) {
  return [self = engine::Ref<Label>(label), refresh] {
    if (Label* alive = self.Get()) (alive->*refresh)();
  };
}

}  // namespace

void LanguageChangeSubscriber::SubscribeLanguageChanged(std::function<void()> refresh) {
  if (subscription_ != 0) return;
  if (EventListener* hub = EventListener::Instance()) subscription_ = hub->SubscribeLanguageChanged(std::move(refresh));
}

void LanguageChangeSubscriber::UnsubscribeLanguageChanged() {
  if (subscription_ == 0) return;
  if (EventListener* hub = EventListener::Instance()) hub->UnsubscribeLanguageChanged(subscription_);
  subscription_ = 0;
}

// ---- Texts ---------------------------------------------------------------------------

void AutoLoadLocalization::Start() {
  SubscribeLanguageChanged(RefreshOf(this, &AutoLoadLocalization::UpdateLocalization));
}

std::string AutoLoadLocalization::LookUpText() const { return Localization::GetTextWithID(String_ID); }

void AutoLoadLocalization::UpdateLocalization() { ShowText(*this, UpdateText, LookUpText()); }

std::string CalculatorQuestionLocalization::LookUpText() const {
  return FormatText(Localization::GetTextWithID(String_ID), {FormatNumber(result), FormatNumber(steps)});
}

void AutoLoadLocalizationUGUI::Start() {
  SubscribeLanguageChanged(RefreshOf(this, &AutoLoadLocalizationUGUI::UpdateLocalization));
}

void AutoLoadLocalizationUGUI::UpdateLocalization() {
  ShowText(*this, UpdateText, Localization::GetTextWithID(String_ID));
}

// ---- Fonts -----------------------------------------------------------------------------

void AutoLoadFont::Start() {
  SubscribeLanguageChanged(RefreshOf(this, &AutoLoadFont::UpdateFont));
}

void AutoLoadFont::UpdateFont() {
  auto [info, target] = FontTarget(*this, UpdateText);
  if (!target) return;
  // World texts look fonts up by file name only.
  if (FontAsset* font = info->RegularFont.Get()) {
    target->font = font->file;
    target->fontIndex = font->index;
  }
  if (FontMaterial* material = MaterialFor(*info, IsOutlineText)) appliedMaterial_ = material;
}

void AutoLoadFontUGUI::Start() {
  SubscribeLanguageChanged(RefreshOf(this, &AutoLoadFontUGUI::UpdateFont));
}

void AutoLoadFontUGUI::UpdateFont() {
  auto [info, target] = FontTarget(*this, UpdateText);
  if (!target) return;
  if (FontAsset* font = info->RegularFont.Get()) {
    target->font = font->path.empty() ? font->file : font->path;
    target->fontIndex = font->index;
  }
  if (FontMaterial* material = MaterialFor(*info, IsOutlineText)) appliedMaterial_ = material;
  if (isOvewriteFont) target->fontSize = info->GetSize(fontSize);
}
