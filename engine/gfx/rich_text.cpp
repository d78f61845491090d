/*
 * Turns text with size and colour tags into runs of plain text that have one size and one colour
 * each. ParseRichText walks the text once with a stack of sizes and a stack of colours, whose tops
 * apply to the characters being gathered, and it closes the current run before either stack
 * changes. ParseSize and ParseColor return nothing for a bad value, and such a tag then stays in
 * the output as ordinary text.
 */
#include "engine/gfx/gfx.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine::gfx {
namespace {

// Only the text is lowered, so the prefix has to be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A tag's value may be quoted: <size="80"> and <size=80> are the same.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A percentage is relative to the enclosing size: 150% inside size 40 gives 60.
std::optional<float> ParseSize(std::string_view value, float current) {
  value = Unquote(value);
  const bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  float number = 0.0f;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be a number, so "80px" fails. from_chars also accepts "inf" and "nan",
  // which the finite test turns away.
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number) || number <= 0.0f) {
    return std::nullopt;
  }
  return percent ? current * number / 100.0f : number;
}

std::optional<glm::vec4> ParseColor(std::string_view value) {
  value = Unquote(value);
  // Six or eight hex digits after the #; with six, alpha stays 1.
  if (value.empty() || value.front() != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
  glm::vec4 color(1.0f);
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    unsigned byte = 0;
    const char* first = value.data() + 1 + i;
    const auto [end, error] = std::from_chars(first, first + 2, byte, 16);
    // from_chars stops at the first non-hex character, so "1G" would pass as 1 without the check
    // on end.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    color[int(i / 2)] = float(byte) / 255.0f;
  }
  return color;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, float size, glm::vec4 color) {
  // The caller's values sit at the bottom of the stacks. Closing tags need more than one entry to
  // pop, so back() is valid throughout.
  std::vector<float> sizes{size};
  std::vector<glm::vec4> colors{color};
  std::vector<TextRun> runs;
  std::string pending;

  const auto flush = [&] {
    if (pending.empty()) return;
    // Joins text whose style ended up unchanged: "a<size=80></size>b" gives the single run "ab".
    if (!runs.empty() && runs.back().size == sizes.back() && runs.back().color == colors.back()) {
      runs.back().text += pending;
    } else {
      runs.push_back({pending, sizes.back(), colors.back()});
    }
    pending.clear();
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string_view::npos;
    if (close != std::string_view::npos) {
      const std::string_view tag = text.substr(i + 1, close - i - 1);
      bool understood = true;
      if (StartsWithNoCase(tag, "size=")) {
        const auto value = ParseSize(tag.substr(5), sizes.back());
        understood = value.has_value();
        if (understood) {
          // Flush before the push, since the gathered text belongs to the old size.
          flush();
          sizes.push_back(*value);
        }
      } else if (StartsWithNoCase(tag, "color=")) {
        const auto value = ParseColor(tag.substr(6));
        understood = value.has_value();
        if (understood) {
          flush();
          colors.push_back(*value);
        }
      } else if (tag.size() == 5 && StartsWithNoCase(tag, "/size") && sizes.size() > 1) {
        // Sizes and colours have separate stacks, so their tags may close in either order.
        flush();
        sizes.pop_back();
      } else if (tag.size() == 6 && StartsWithNoCase(tag, "/color") && colors.size() > 1) {
        flush();
        colors.pop_back();
      } else {
        understood = false;
      }
      if (understood) {
        i = close + 1;
        continue;
      }
    }
    // Only the "<" of a rejected tag is taken here and scanning goes on right after it, so in
    // "<b<size=20>" the inner tag is still found.
    pending += text[i];
    ++i;
  }
  flush();
  return runs;
}

}  // namespace engine::gfx
