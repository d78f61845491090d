/*
 * Fits a string into its rectangle and queues it for drawing. Populate places the element, asks
 * Layout for the string and font size to use, and adds one draw item to the batch. Layout does the
 * best-fit search, the system text scale and the truncation, and keeps its latest result in fit_
 * under a key built from its inputs. The tag helpers let it rescale and shorten rich text without
 * cutting through a tag. DisplayedText and DisplayedFontSize report what the latest Layout left in
 * fit_.
 */
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <unordered_set>

#include "engine/ui/ui_internal.h"
#include "platform/log/log.h"

namespace engine {
namespace {

constexpr std::array<std::pair<HorizontalWrapMode, const char*>, 2> H_WRAP{{
    {HorizontalWrapMode::Wrap, "Wrap"},
    {HorizontalWrapMode::Overflow, "Overflow"},
}};
constexpr std::array<std::pair<VerticalWrapMode, const char*>, 2> V_WRAP{{
    {VerticalWrapMode::Truncate, "Truncate"},
    {VerticalWrapMode::Overflow, "Overflow"},
}};

gfx::HorizontalAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter:
      return gfx::HorizontalAlign::Center;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight:
      return gfx::HorizontalAlign::Right;
    default: return gfx::HorizontalAlign::Left;
  }
}

gfx::VerticalAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight:
      return gfx::VerticalAlign::Middle;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight:
      return gfx::VerticalAlign::Bottom;
    default: return gfx::VerticalAlign::Top;
  }
}

// The prefix must be lower case, since only the text is lowered. `at` must not lie past the end of
// the text, or the unsigned subtraction wraps around.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  return true;
}

// Where a rich-text tag starting at `at` ends (one past '>'), or npos when it is literal text.
std::size_t TagEnd(std::string_view text, std::size_t at) {
  // Other tags count as plain characters here, and so does a listed one that has no closing '>'.
  static constexpr std::string_view TAGS[] = {"<size=", "<color=", "</size>", "</color>"};
  for (std::string_view tag : TAGS)
    if (StartsWithNoCase(text, at, tag)) {
      const std::size_t close = text.find('>', at);
      return close == std::string_view::npos ? close : close + 1;
    }
  return std::string_view::npos;
}

// Size tags are canvas units; an element drawn smaller or larger (a press, a
// show animation) scales them like its base size.
std::string ScaleSizeTags(std::string_view text, float scale) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text[i] == '<' && StartsWithNoCase(text, i, "<size=") ? TagEnd(text, i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    // The prefix is six characters long and end is one past the '>'. For "<size=24>" at 0, end is
    // 9 and the value is the two characters from 6.
    std::string_view value = text.substr(i + 6, end - 1 - (i + 6));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    float number = 0;
    const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number: in "50%" parsing succeeds but stops at the '%', so the tag
    // is not rescaled.
    if (error == std::errc() && ptr == value.data() + value.size()) {
      char buffer[32];
      // The shortest form of a float fits easily in the buffer. At a scale of 0.5, 24 is written
      // as 12, without any quotes it had.
      const auto [last, ignored] = std::to_chars(buffer, buffer + sizeof buffer, number * scale);
      out += "<size=";
      out.append(buffer, last);
      out += '>';
    } else {
      out.append(text.substr(i, end - i));  // percentages and anything odd stay as written
    }
    i = end;
  }
  return out;
}

// Places where the text may be cut: code point boundaries outside tags.
std::vector<std::size_t> CutPoints(std::string_view text) {
  // Each entry is the offset just past one visible character. "a<color=red>b" gives 1 and 13, so a
  // tag stays with the character after it.
  std::vector<std::size_t> cuts;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<')
      if (std::size_t end = TagEnd(text, i); end != std::string_view::npos) {
        i = end;
        continue;
      }
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the loop below steps over them to
    // the next boundary.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    cuts.push_back(i);
  }
  return cuts;
}

bool HasFontExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Rich-text sizes drawn at many scales would each be rasterised: steps of 2% are enough.
float Quantised(float scale) { return std::abs(scale - 1.0f) < 1e-3f ? 1.0f : std::max(0.02f, std::round(scale * 50.0f) / 50.0f); }

// A font starting with '/' is taken as a file path; anything else is a name for the render system
// to look up.
gfx::FontFace FaceOf(const std::string& font, int fontIndex) {
  if (!font.empty() && font.front() == '/') {
    std::error_code error;
    if (std::filesystem::is_regular_file(font, error)) return {font, fontIndex};
    // Faces are looked up again on each layout, so every missing path is remembered and reported
    // only once.
    static std::unordered_set<std::string> warned;
    if (warned.insert(font).second) platform::log::Warning("UI: font file \"" + font + "\" does not exist");
    return {"", fontIndex};
  }
  std::string name = font;
  if (!name.empty() && !HasFontExtension(name)) name += ".ttf";
  return RenderSystem::Current().FindFont(name, fontIndex);
}

}  // namespace

std::span<const std::pair<HorizontalWrapMode, const char*>> EnumNames(HorizontalWrapMode) { return H_WRAP; }
std::span<const std::pair<VerticalWrapMode, const char*>> EnumNames(VerticalWrapMode) { return V_WRAP; }

gfx::FontFace Text::GetFace() const { return FaceOf(font, fontIndex); }


gfx::TextStyle Text::StyleFor(float size) const {
  gfx::TextStyle style;
  style.font = GetFace();
  // Fallbacks that resolve to an empty path are left out of the style.
  for (const FontName& name : fallbackFonts)
    if (gfx::FontFace face = FaceOf(name.font, name.index); !face.path.empty()) style.fallbacks.push_back(std::move(face));
  style.size = size;
  // The outline is a fraction of the font size, so it grows with the text: 0.1 at size 30 is 3.
  style.outlineWidth = std::max(outlineWidth, 0.0f) * size;
  style.outlineColor = {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a};
  const Color c = DrawColor();
  style.color = {c.r, c.g, c.b, c.a};
  style.horizontal = HorizontalOf(alignment);
  style.vertical = VerticalOf(alignment);
  style.lineSpacing = lineSpacing;
  style.richText = richText;
  return style;
}

// Measures the full text at its own fontSize, without best fit, system text scale or truncation. A
// wrapWidth of zero or less means no wrapping. The measurement is in pixels, so it is divided by
// the canvas scale to give canvas units.
Vector2 Text::GetPreferredSize(float wrapWidth) const {
  if (text.empty()) return {0, 0};
  const Canvas* canvas = GetCanvas();
  const float ppu = canvas ? canvas->ScaleFactor() : 1.0f;
  gfx::TextStyle style = StyleFor(static_cast<float>(fontSize));
  style.wrapWidth = std::max(0.0f, wrapWidth);
  const gfx::TextMetrics m = RenderSystem::Current().Fonts().Measure(text, style, ppu);
  return Vector2(m.size) / ppu;
}

const std::string& Text::DisplayedText() const { return fit_.shown; }
int Text::DisplayedFontSize() const { return fit_.size; }

const Text::Fit& Text::Layout(const Rect& rect, float ppu, float scale) const {
  const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  const gfx::FontFace face = GetFace();
  // Anything that changes the measured result has to be part of this key, or a stale fit is
  // returned. Colour and alignment are left out because Populate reads them afresh through
  // StyleFor.
  std::string key = text;
  // Keeps the text apart from the settings that follow it.
  key += '\0';
  key += face.path + "#" + std::to_string(face.index) + "|" + std::to_string(fontSize) + "|" + std::to_string(rect.width) +
         "x" + std::to_string(rect.height) + "|" + std::to_string(ppu) + "|" + std::to_string(scale) + "|" +
         std::to_string(lineSpacing) + (wrap ? "w" : "o") + (richText ? "r" : "p") +
         (verticalOverflow == VerticalWrapMode::Truncate ? "t" : "v") +
         (resizeTextForBestFit ? "b" + std::to_string(resizeTextMinSize) + "-" + std::to_string(resizeTextMaxSize) : "") +
         "|" + std::to_string(outlineWidth);
  for (const FontName& name : fallbackFonts) key += "|" + name.font + "#" + std::to_string(name.index);
  const float textScale = UISystem::Current().TextScale();
  key += "|" + std::to_string(textScale);
  if (key == fit_.key) return fit_;

  fit_.key = std::move(key);
  // Size tags follow the size the text is drawn at against its own size.
  const auto sourceAt = [&](float tagScale) {
    return richText && tagScale != 1.0f ? ScaleSizeTags(text, tagScale) : text;
  };
  // Best fit searches up to a maximum enlarged by the text scale, so the size tags are enlarged by
  // it too.
  std::string source = sourceAt(resizeTextForBestFit ? scale * textScale : scale);
  gfx::FontLibrary& fonts = RenderSystem::Current().Fonts();
  // The limits are in pixels, with half a pixel of slack so that a text filling the rectangle
  // exactly still fits after rounding.
  const float maxW = rect.width * ppu + 0.5f, maxH = rect.height * ppu + 0.5f;
  auto measure = [&](std::string_view s, int size) {
    gfx::TextStyle style = StyleFor(static_cast<float>(size) * scale);
    style.wrapWidth = wrap ? rect.width : 0.0f;
    return fonts.Measure(s, style, ppu);
  };
  // The largest whole size in [lo, hi] at which `textAt(size)` fits the
  // rectangle both ways; lo when none does (then `fits` is false).
  auto largestFitting = [&](int lo, int hi, const auto& textAt, bool& fits) {
    auto fitsAt = [&](int size) {
      const gfx::TextMetrics m = measure(textAt(size), size);
      return m.size.x <= maxW && m.size.y <= maxH;
    };
    // Testing the smallest size first settles the hopeless case with one measurement. The search
    // then relies on a text that fits at one size also fitting at smaller ones.
    fits = fitsAt(lo);
    if (!fits) return lo;
    while (lo < hi) {
      // Rounds up so that the range always shrinks. With lo 10 and hi 11 it tries 11; rounding
      // down would try 10 again and never finish.
      const int mid = lo + (hi - lo + 1) / 2;
      if (fitsAt(mid)) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  };

  fit_.size = fontSize;
  bool fits = true;
  if (resizeTextForBestFit && !source.empty()) {
    // Taking the smaller of the two limits copes with a minimum and maximum given the wrong way
    // round.
    const int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    // Only the upper limit follows the text scale: limits of 10 and 40 at a scale of 1.5 search 10
    // to 60.
    const int hi = std::max(lo, static_cast<int>(std::lround(static_cast<float>(resizeTextMaxSize) * textScale)));
    fit_.size = largestFitting(lo, hi, [&](int) -> const std::string& { return source; }, fits);
  } else if (textScale != 1.0f && !source.empty() && fontSize > 0) {
    // Larger where it fits; a text that does not fit even at its own size
    // keeps that size and is truncated below as before.
    const int larger = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * textScale)));
    const int lo = std::min(fontSize, larger), hi = std::max(fontSize, larger);
    // Size tags keep their proportion to the base size: trying 26 for a fontSize of 20 multiplies
    // them by 1.3. The fontSize > 0 test above keeps this division valid.
    const auto textAt = [&](int size) { return sourceAt(scale * static_cast<float>(size) / static_cast<float>(fontSize)); };
    bool any = true;
    fit_.size = textScale > 1.0f ? largestFitting(lo, hi, textAt, any) : larger;
    // Rebuilt for the chosen size, so that truncation below measures the same tags that are drawn.
    source = textAt(fit_.size);
  }

  fit_.shown = source;
  // A successful best fit already lies inside the rectangle. When even the smallest size was too
  // large, the text is still cut.
  if (verticalOverflow == VerticalWrapMode::Truncate && !source.empty() && !(resizeTextForBestFit && fits)) {
    auto fitsPrefix = [&](std::size_t end) {
      const gfx::TextMetrics m = measure(std::string_view(source).substr(0, end), fit_.size);
      // A single line is accepted even if it is taller than the rectangle, so a low rectangle
      // still shows some text.
      return m.size.y <= maxH || m.lineCount <= 1;
    };
    if (!fitsPrefix(source.size())) {
      const std::vector<std::size_t> cuts = CutPoints(source);
      // The longest prefix that fits (the first line always does).
      std::size_t lo = 0, hi = cuts.size();
      // cuts[lo] is taken to fit, while hi marks a prefix that does not. hi starts one past the
      // last cut and is never used as an index, because mid stays below it.
      while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fitsPrefix(cuts[mid])) lo = mid;
        else hi = mid;
      }
      // A source with no visible characters has no cuts and ends up empty.
      std::size_t end = cuts.empty() ? 0 : cuts[lo];
      // Whole words only: back off to the last space or line break when the cut is inside a word.
      if (end < source.size() && source[end] != ' ' && source[end] != '\n') {
        // A single long word has no earlier space to go back to and is cut between characters
        // instead.
        const std::size_t space = source.find_last_of(" \n", end == 0 ? 0 : end - 1);
        if (space != std::string::npos && space > 0) end = space;
      }
      while (end > 0 && (source[end - 1] == ' ' || source[end - 1] == '\n')) --end;
      fit_.shown = source.substr(0, end);
    }
  }
  return fit_;
}

void Text::Populate(UiBatch& batch, const UiContext& context) {
  if (text.empty()) return;
  const Placement place = Place(context.rect, batch.scaleFactor);
  if (!place.valid) return;
  const float scale = Quantised(place.scale);
  // The same quantised scale goes to Layout and to StyleFor below; with different values the drawn
  // size would no longer match the measured one.
  const Fit& fit = Layout(place.rect, batch.scaleFactor, scale);
  // Truncation can leave nothing, in which case no item is queued.
  if (fit.shown.empty()) return;

  UiDrawItem item;
  item.source = this;
  item.isText = true;
  gfx::UiText& t = item.text;
  t.rect = ui_detail::ToGfx(place.rect);
  t.text = fit.shown;
  t.style = StyleFor(static_cast<float>(fit.size) * scale);
  t.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  t.alpha = context.alpha;
  t.clip = ui_detail::ClipIn(context, batch.scaleFactor);
  batch.items.push_back(std::move(item));
}

DW_REGISTER_COMPONENT(Text, "Text") {
  t.Base<Graphic>();
  t.Field("text", &Text::text);
  t.Field("font", &Text::font);
  t.Field("fontIndex", &Text::fontIndex);
  t.Field("outlineWidth", &Text::outlineWidth);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("verticalOverflow", &Text::verticalOverflow);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("richText", &Text::richText);
  t.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
  t.Field("resizeTextMinSize", &Text::resizeTextMinSize);
  t.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

}  // namespace engine
