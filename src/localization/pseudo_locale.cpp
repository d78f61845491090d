#include <cmath>

#include "src/localization/localization.h"

namespace {

// Each plain letter and the accented one that stands for it: all of them in
// Latin-1 and Latin Extended-A, so the English font draws every one.
constexpr std::pair<char, const char*> LETTERS[] = {
    {'a', "á"}, {'c', "ç"}, {'d', "ď"}, {'e', "é"}, {'g', "ğ"}, {'i', "í"}, {'l', "ľ"}, {'n', "ñ"},
    {'o', "ó"}, {'r', "ř"}, {'s', "š"}, {'t', "ť"}, {'u', "ú"}, {'y', "ý"}, {'z', "ž"}, {'A', "Á"},
    {'C', "Ç"}, {'D', "Ď"}, {'E', "É"}, {'G', "Ğ"}, {'I', "Í"}, {'L', "Ľ"}, {'N', "Ñ"}, {'O', "Ó"},
    {'R', "Ř"}, {'S', "Š"}, {'T', "Ť"}, {'U', "Ú"}, {'Y', "Ý"}, {'Z', "Ž"},
};

const char* Accented(char c) {
  for (const auto& [plain, accented] : LETTERS)
    if (plain == c) return accented;
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of a markup piece that must pass through untouched at `at`: a
// placeholder "{0}", a literal brace "{{" or "}}", or a tag "<b>", "</size>";
// 0 for anything else.
std::size_t MarkupLength(std::string_view line, std::size_t at) {
  const std::string_view rest = line.substr(at);
  if (rest.starts_with("{{") || rest.starts_with("}}")) return 2;
  if (rest.starts_with('{')) {
    std::size_t end = 1;
    while (end < rest.size() && IsDigit(rest[end])) ++end;
    if (end > 1 && end < rest.size() && rest[end] == '}') return end + 1;
  }
  if (rest.starts_with('<') && rest.size() > 1) {
    const char next = rest[1];
    const bool opens = next == '/' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    const std::size_t close = rest.find('>');
    if (opens && close != std::string_view::npos && rest.substr(0, close).find(' ') == std::string_view::npos)
      return close + 1;
  }
  return 0;
}

// Groups of filler marks with a space between them, so a wrapping text can
// still break inside the padding; never ends on the space.
std::string Filler(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i % 5 == 0 && i + 1 < count) ? ' ' : '~';
  return out;
}

void AppendPseudoLine(std::string_view line, std::string& out) {
  int visible = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (const std::size_t markup = MarkupLength(line, i)) {
      out.append(line.substr(i, markup));
      // A placeholder shows a value about as long as itself; tags show nothing.
      if (line[i] == '{') visible += static_cast<int>(markup);
      i += markup;
      continue;
    }
    const char c = line[i];
    if (const char* accented = Accented(c)) out += accented;
    else out += c;
    if (!IsContinuationByte(c)) ++visible;
    ++i;
  }
  const int extra = static_cast<int>(std::ceil(visible * PSEUDO_GROWTH - 1e-6));
  out += Filler(extra);
}

}  // namespace

bool IsPseudoLanguage(std::string_view language) { return language == PSEUDO_LANGUAGE; }

std::string PseudoLocalize(std::string_view english) {
  std::string out = "[";
  out.reserve(english.size() * 2 + 2);
  while (true) {
    const std::size_t end = english.find('\n');
    AppendPseudoLine(english.substr(0, end), out);
    if (end == std::string_view::npos) break;
    out += '\n';
    english.remove_prefix(end + 1);
  }
  out += ']';
  return out;
}

std::string PseudoLocalizedLetters() {
  std::string out;
  for (const auto& [plain, accented] : LETTERS) out += accented;
  return out;
}
