/*
 * Turns the text of a language file into table entries by cutting views off its front, line by
 * line, and copying only the key and the expanded text. Faulty lines are logged and counted
 * without stopping the parse.
 */
#include "src/core/utils/logger.h"
#include "src/localization/localization.h"

namespace {

bool IsBlank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

std::string ExpandLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int ParseLanguageFile(std::string_view text, LocalizationTable& table) {
  constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (text.starts_with(BOM)) text.remove_prefix(BOM.size());

  int faults = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final line feed end is npos, and substr then takes all that remains.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (IsBlank(line)) continue;

    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
      std::string_view shown = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
      Logger::Error(std::string(shown) + "-no '|' between key and text", Localization::TAG);
      ++faults;
      continue;
    }
    std::string_view key = line.substr(0, bar);
    std::string_view rest = line.substr(bar + 1);
    // "A|B|C" gives key "A" and text "B"; without a second bar the whole rest is taken.
    std::string_view value = rest.substr(0, rest.find('|'));
    // Keeps an existing entry, including one from an earlier parse into the same table.
    table.try_emplace(std::string(key), ExpandLineBreaks(value));
  }
  return faults;
}
