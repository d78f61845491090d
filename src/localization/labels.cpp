#include "src/core/events/events.h"
#include "src/core/utils/logger.h"
#include "src/localization/localization.h"

namespace {

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

// The label's own text component when none is wired, with the warning that
// names the object.
template <class TextT>
TextT* TextToUpdate(engine::Component& label, engine::Ref<TextT>& wired) {
  if (TextT* text = wired.Get()) return text;
  Logger::Warning("Missing update text for object: " + label.GetGameObject()->GetName(), Logger::TAG);
  wired = label.GetComponent<TextT>();
  return wired.Get();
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

// ---- World texts ------------------------------------------------------------------

void AutoLoadLocalization::Start() {
  engine::Ref<AutoLoadLocalization> self(this);
  SubscribeLanguageChanged([self] {
    if (AutoLoadLocalization* label = self.Get()) label->UpdateLocalization();
  });
}

std::string AutoLoadLocalization::LookUpText() const { return Localization::GetTextWithID(String_ID); }

void AutoLoadLocalization::UpdateLocalization() {
  engine::TextMesh* target = TextToUpdate(*this, UpdateText);
  if (!target) return;
  std::string text = LookUpText();
  if (!IsBlank(text)) target->text = std::move(text);
}

std::string CalculatorQuestionLocalization::LookUpText() const {
  return FormatText(Localization::GetTextWithID(String_ID), {FormatNumber(result), FormatNumber(steps)});
}

void AutoLoadFont::Start() {
  engine::Ref<AutoLoadFont> self(this);
  SubscribeLanguageChanged([self] {
    if (AutoLoadFont* label = self.Get()) label->UpdateFont();
  });
}

void AutoLoadFont::UpdateFont() {
  Localization* localization = Localization::Instance();
  LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
  if (!info) return;
  engine::TextMesh* target = UpdateText.Get();
  if (!target) target = GetComponent<engine::TextMesh>();
  if (!target) return;
  if (FontAsset* font = info->RegularFont.Get()) {
    target->font = font->file;
    target->fontIndex = font->index;
  }
  if (FontMaterial* material = IsOutlineText ? info->OutlineMaterial.Get() : info->RegularMaterial.Get())
    appliedMaterial_ = material;
}
