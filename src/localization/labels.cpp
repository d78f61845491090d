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

// The font's fallback table as texts name fonts: world texts by file name,
// canvas texts by absolute path when one is known.
std::vector<engine::FontName> FallbacksOf(const FontAsset& font, bool preferPath) {
  std::vector<engine::FontName> names;
  for (const engine::AssetRef<FontAsset>& ref : font.fallbackFontAssetTable)
    if (const FontAsset* fallback = ref.Get())
      names.push_back({preferPath && !fallback->path.empty() ? fallback->path : fallback->file, fallback->index});
  return names;
}

// Both kinds of text take the material's outline (a plain material has none).
template <class TextT>
void ApplyFont(TextT& target, const LanguageInfo& info, bool outline, bool preferPath,
               engine::Ref<FontMaterial>& applied) {
  if (FontAsset* font = info.RegularFont.Get()) {
    target.font = preferPath && !font->path.empty() ? font->path : font->file;
    target.fontIndex = font->index;
    target.fallbackFonts = FallbacksOf(*font, preferPath);
  }
  if (FontMaterial* material = MaterialFor(info, outline)) {
    applied = material;
    target.outlineWidth = material->outlineWidth;
    target.outlineColor = material->outlineColor;
  }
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
  ApplyFont(*target, *info, IsOutlineText, false, appliedMaterial_);
}

void AutoLoadFontUGUI::Start() {
  SubscribeLanguageChanged(RefreshOf(this, &AutoLoadFontUGUI::UpdateFont));
}

void AutoLoadFontUGUI::UpdateFont() {
  auto [info, target] = FontTarget(*this, UpdateText);
  if (!target) return;
  ApplyFont(*target, *info, IsOutlineText, true, appliedMaterial_);
  if (isOvewriteFont) target->fontSize = info->GetSize(fontSize);
}
