/*
 * Opens SDL_ttf fonts on demand, keeps them until the library is destroyed, and uses them to
 * measure text or draw it into an image. Layout and rasterising fetch fonts through the callback
 * that For makes, which ends in the cache in Get. TextKey packs a text and the style values that
 * go with it into one string for use as a lookup key.
 */
#include <map>
#include <set>
#include <tuple>

#include "engine/gfx/text_layout.h"
#include "platform/log/log.h"

namespace engine::gfx {

struct FontLibrary::Impl {
  bool ready = false;
  std::map<std::tuple<std::string, int, int, int>, TTF_Font*> open;  // path, face, pixels, outline
  std::set<std::pair<std::string, int>> broken;  // logged once, never retried

  // The returned font belongs to the library and must not be closed by the caller. One failed open
  // marks the face as broken for sizes not yet opened too, while sizes already in the cache keep
  // working.
  TTF_Font* Get(const FontFace& face, int pixelSize, int outline = 0) {
    if (!ready) return nullptr;
    const auto key = std::make_tuple(face.path, face.index, pixelSize, outline);
    if (auto it = open.find(key); it != open.end()) return it->second;
    if (broken.contains({face.path, face.index})) return nullptr;
    TTF_Font* font = face.path.empty() ? nullptr : TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    if (font == nullptr) {
      broken.insert({face.path, face.index});
      platform::log::Warning("Gfx: cannot open font '" + face.path + "' face " + std::to_string(face.index) + ": " +
                             (face.path.empty() ? "no path given" : TTF_GetError()));
      return nullptr;
    }
    // An outlined font is its own handle: switching one font's outline would
    // throw its glyph cache away on every change.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    open.emplace(key, font);
    return font;
  }

  // Face 0 is the style's own font and face n is fallback n - 1: with two fallbacks, 0 to 2 are
  // valid and 3 gives null. The callback refers to the style, so it must not outlive it.
  text::FontAt For(const TextStyle& style) {
    return [this, &style](std::size_t face, int pixelSize, int outline) -> TTF_Font* {
      if (face == 0) return Get(style.font, pixelSize, outline);
      return face <= style.fallbacks.size() ? Get(style.fallbacks[face - 1], pixelSize, outline) : nullptr;
    };
  }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
  impl_->ready = TTF_Init() == 0;
  if (!impl_->ready) platform::log::Error(std::string("Gfx: cannot start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed before TTF_Quit. If SDL_ttf never started, Get opened nothing and the
  // map is empty.
  for (auto& [key, font] : impl_->open) TTF_CloseFont(font);
  if (impl_->ready) TTF_Quit();
}

// The test opens the face at 16 pixels, so success leaves that font in the cache and failure marks
// the face as broken.
bool FontLibrary::CanOpen(const FontFace& face) { return impl_->Get(face, 16) != nullptr; }

TextMetrics FontLibrary::Measure(std::string_view text, const TextStyle& style, float pixelsPerUnit) {
  const text::Layout layout = text::LayOut(text, style, pixelsPerUnit, impl_->For(style));
  return {layout.size, int(layout.lines.size())};
}

Image FontLibrary::Render(std::string_view text, const TextStyle& style, float pixelsPerUnit, TextMetrics* metrics) {
  // This is the same layout call as in Measure, so equal arguments give equal metrics.
  const text::Layout layout = text::LayOut(text, style, pixelsPerUnit, impl_->For(style));
  if (metrics != nullptr) *metrics = {layout.size, int(layout.lines.size())};
  return text::Rasterise(layout, style, impl_->For(style));
}

}  // namespace engine::gfx

namespace engine::gfx {

// A new style field that changes how text looks must be added here, or two different looks would
// share one key.
std::string TextKey(std::string_view text, const TextStyle& s, float pixelsPerUnit) {
  std::string key;
  const auto addFace = [&key](const FontFace& face) {
    key += face.path;
    key += '#';
    key += std::to_string(face.index);
    key += '\x1f';
  };
  addFace(s.font);
  for (const FontFace& face : s.fallbacks) addFace(face);
  // Enums and flags become floats so that the array has no padding, whose undefined bytes would
  // make equal styles differ.
  const float numbers[] = {s.size, s.color.x, s.color.y, s.color.z, s.color.w, float(int(s.horizontal)),
                           s.lineSpacing, s.wrapWidth, s.richText ? 1.0f : 0.0f, pixelsPerUnit, s.outlineWidth,
                           s.outlineColor.x, s.outlineColor.y, s.outlineColor.z, s.outlineColor.w};
  key.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
  key += '\x1f';
  key += text;
  return key;
}

}  // namespace engine::gfx
