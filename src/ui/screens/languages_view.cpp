/*
 * Builds a button for each language when the screen loads and switches the language when one is
 * tapped. OnLoaded runs InitButtons, which instantiates the template per entry, leaves text and
 * font to SetLabel and the grid cell to Place, then sizes Content to the grid. The object's name
 * carries the language code from InitButtons to OnButtonPressed, so renaming a button would break
 * its tap. Once LoadLanguage has returned true, isChanging_ holds further taps back.
 */
#include <algorithm>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/core/utils/utils.h"
#include "src/core/events/events.h"
#include "src/ui/screens/prompt_views.h"
#include "src/ui/screens/screen_support.h"

void LanguageName::Fields(engine::RecordFields<LanguageName>& f) {
  f.Field("code", &LanguageName::code);
  f.Field("name", &LanguageName::name);
}

void LanguagesView::OnLoaded() {
  UIView::OnLoaded();
  InitButtons();
}

void LanguagesView::InitButtons() {
  buttons_.clear();
  LanguageData* data = languageData.Get();
  const engine::Prefab* prefab = buttonTemplate.Get();
  if (!data || !prefab) {
    platform::log::Warning("Screens: the language list has no language data or no button template");
    return;
  }
  Localization* localization = Localization::Instance();
  const std::string current = localization ? localization->CurrentLanguage() : std::string();
  const int count = static_cast<int>(data->infos.size());
  for (int i = 0; i < count; ++i) {
    const LanguageInfo& info = data->infos[i];
    engine::GameObject* object = engine::Instantiate(prefab, Content.Get());
    if (!object) continue;
    auto* button = object->GetComponent<CustomizeButton>();
    if (!button) continue;
    button->statusIcon = {info.languageSprite, info.languageSprite};
    object->SetName(info.Name);
    engine::Ref<LanguagesView> self(this);
    // The action keeps a Ref and looks the view up at each tap, so a tap after the view is gone
    // does nothing.
    button->pressedAction = [self](CustomizeButton* pressed) {
      if (LanguagesView* view = self.Get()) view->OnButtonPressed(pressed);
    };
    button->SetEnable(info.Name == current);
    SetLabel(object, info);
    // The cell follows the entry's index, not the number of buttons made, so a skipped entry
    // leaves its cell empty.
    Place(object, i, count);
    buttons_.emplace_back(button);
  }
  if (auto* content = Content.Get() ? Content->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr) {
    const int cols = std::max(1, columns);
    // Rounds up: 5 entries in 2 columns give (5 + 2 - 1) / 2 = 3 rows, and cells 140 high with 24
    // between them need 3 * 140 + 2 * 24 = 468. With no entries there are 0 rows, and max keeps
    // the spacing term from going negative.
    const int rows = (count + cols - 1) / cols;
    content->SetSizeWithCurrentAnchors(1, rows * cellSize.y + std::max(0, rows - 1) * spacing.y);
  }
}

void LanguagesView::Place(engine::GameObject* button, int index, int count) const {
  auto* rect = button->GetComponent<engine::RectTransform>();
  if (!rect) return;
  const int cols = std::max(1, columns);
  const int row = index / cols;
  const int inRow = std::min(cols, count - row * cols);
  // Offset from the row's centre, in columns: a full row of 2 gives -0.5 and 0.5, while index 4 of
  // 5 sits alone in row 2 and gets 0.
  const float col = float(index % cols) - 0.5f * float(inRow - 1);
  rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
  rect->pivot = {0.5f, 1.0f};
  rect->sizeDelta = cellSize;
  rect->SetAnchoredPosition({col * (cellSize.x + spacing.x), -float(row) * (cellSize.y + spacing.y)});
}

// The label takes the font the localization uses for the language, so a
// name in Japanese, Chinese or Korean script is drawn with its own face even
// while another language is current.
void LanguagesView::SetLabel(engine::GameObject* button, const LanguageInfo& info) {
  engine::Transform* child = button->GetTransform()->Find("Label");
  engine::Text* label = child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
  if (!label) return;
  // The loop has no break, so the last entry for a code wins. Without a match the template's own
  // text stays, and the code replaces it only when it is empty.
  for (const LanguageName& entry : languageNames)
    if (entry.code == info.Name) label->text = entry.name;
  if (label->text.empty()) label->text = info.Name;

  if (!info.bundlePath.empty() && !info.fontPath.empty()) {
    std::string error;
    std::unique_ptr<FontArchive> archive;
    if (Utils::IsSafeRelativeName(info.bundlePath))
      archive = FontArchive::Open(platform::fs::StreamingAssetsPath() + "/" + info.bundlePath, error);
    std::shared_ptr<FontAsset> font = archive ? archive->LoadFont(info.fontPath) : nullptr;
    if (font) {
      label->font = font->path.empty() ? font->file : font->path;
      label->fontIndex = font->index;
    } else {
      platform::log::Warning("Screens: no font for the language button " + info.Name + ": " +
                             (error.empty() ? "the archive has no face \"" + info.fontPath + "\"" : error));
    }
    // RegularFont serves only languages without an archive; if the archive gives no font, the
    // label keeps the one it had.
    return;
  }
  if (const FontAsset* font = info.RegularFont.Get()) {
    label->font = font->path.empty() ? font->file : font->path;
    label->fontIndex = font->index;
  }
}

void LanguagesView::OnButtonPressed(CustomizeButton* button) {
  if (!button || button->Enabled() || isChanging_) return;
  Localization* localization = Localization::Instance();
  if (!localization) return;
  engine::Ref<LanguagesView> self(this);
  const std::string code = button->GetGameObject()->GetName();
  // Listeners hear of the new language before the screen is popped. A false return leaves the
  // other buttons usable.
  isChanging_ = localization->LoadLanguage(code, false, [self] {
    if (EventListener* hub = EventListener::Instance()) hub->DispatchLanguageChanged();
    if (UIManager* manager = UIManager::Instance()) manager->PopView(UILayer::FOREGROUND);
  });
}

DW_REGISTER_COMPONENT(LanguagesView, "LanguagesView") {
  t.Base<UIView>();
  t.Field("languageData", &LanguagesView::languageData);
  t.Field("buttonTemplate", &LanguagesView::buttonTemplate);
  t.Field("Content", &LanguagesView::Content);
  t.Field("languageNames", &LanguagesView::languageNames);
  t.Field("columns", &LanguagesView::columns);
  t.Field("cellSize", &LanguagesView::cellSize);
  t.Field("spacing", &LanguagesView::spacing);
  t.Method("OnClose", &LanguagesView::OnClose);
}
