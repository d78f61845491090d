#include <map>
#include <set>
#include <tuple>

#include "engine/gfx/text_layout.h"
#include "platform/log/log.h"

namespace engine::gfx {

struct FontLibrary::Impl {
  bool ready = false;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> open;
  std::set<std::pair<std::string, int>> broken;  // logged once, never retried

  TTF_Font* Get(const FontFace& face, int pixelSize) {
    if (!ready) return nullptr;
    const auto key = std::make_tuple(face.path, face.index, pixelSize);
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (broken.contains({face.path, face.index})) return nullptr;
    TTF_Font* font = face.path.empty() ? nullptr : TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    if (font == nullptr) {
      broken.insert({face.path, face.index});
      platform::log::Warning("Gfx: cannot open font '" + face.path + "' face " + std::to_string(face.index) + ": " +
                             (face.path.empty() ? "no path given" : TTF_GetError()));
      return nullptr;
    }
    open.emplace(key, font);
    return font;
  }

  text::FontAt For(const FontFace& face) {
    return [this, &face](int pixelSize) { return Get(face, pixelSize); };
  }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
  impl_->ready = TTF_Init() == 0;
  if (!impl_->ready) platform::log::Error(std::string("Gfx: cannot start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  for (auto& [key, font] : impl_->open) TTF_CloseFont(font);
  if (impl_->ready) TTF_Quit();
}

bool FontLibrary::CanOpen(const FontFace& face) { return impl_->Get(face, 16) != nullptr; }

TextMetrics FontLibrary::Measure(std::string_view text, const TextStyle& style, float pixelsPerUnit) {
  const text::Layout layout = text::LayOut(text, style, pixelsPerUnit, impl_->For(style.font));
  return {layout.size, int(layout.lines.size())};
}

Image FontLibrary::Render(std::string_view text, const TextStyle& style, float pixelsPerUnit, TextMetrics* metrics) {
  const text::Layout layout = text::LayOut(text, style, pixelsPerUnit, impl_->For(style.font));
  if (metrics != nullptr) *metrics = {layout.size, int(layout.lines.size())};
  return text::Rasterise(layout, style);
}

}  // namespace engine::gfx
