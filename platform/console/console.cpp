/*
 * Runs typed commands and keeps the log they write to. Run splits the line, finds the command,
 * checks the argument count and calls the handler, turning its exceptions into Error lines. Output
 * from commands and errors alike passes through Log, which appends, trims and then notifies the
 * listeners, so listeners also run in the middle of a command. Handlers and listeners may call
 * back into the console; Run therefore works on a copy of the command, and NotifyLogChanged on a
 * list of ids.
 */
#include "platform/console/console.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>

#include "platform/log/log.h"

namespace platform::console {
namespace {

// Changes ASCII letters only and ignores the locale; bytes of UTF-8 sequences pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string CountText(int minArgs, int maxArgs) {
  // Tested first, as UNLIMITED is -1 and would otherwise print as "1 to -1". Limits 1 and 2 give
  // "1 to 2", 0 and 0 give "0".
  if (maxArgs == UNLIMITED) return "at least " + std::to_string(minArgs);
  if (minArgs == maxArgs) return std::to_string(minArgs);
  return std::to_string(minArgs) + " to " + std::to_string(maxArgs);
}

}  // namespace

std::uint32_t ColorOf(LogKind kind) {
  switch (kind) {
    case LogKind::Message: return 0xFFFFFF;
    case LogKind::Warning: return 0xFFD24D;
    case LogKind::Error: return 0xFF5555;
    case LogKind::Input: return 0x7FD4FF;
    case LogKind::ShellMessage: return 0xB4B4B4;
  }
  return 0xFFFFFF;
}

std::string ColorHex(LogKind kind) {
  // Room for six digits and the closing NUL; the colours never exceed 0xFFFFFF.
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(ColorOf(kind)));
  return text;
}

std::optional<int> Argument::AsInt() const {
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+5" gives 5.
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12a" stops at the "a" and is refused, as are empty text, a
  // lone "+" and a number too large for int.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

std::optional<float> Argument::AsFloat() const {
  float value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  // Takes exponents and ignores the locale: "1.5e3" gives 1500, while "1,5" stops at the comma and
  // is refused.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

Console::Console() {
  AddCommand("help", 0, 0, "List the commands", [this](const Arguments&) {
    for (const CommandInfo& c : Commands()) Print(c.name + ": " + c.help);
  });
  AddCommand("clear", 0, 0, "Clear the log", [this](const Arguments&) { Clear(); });
}

bool Console::AddCommand(std::string name, int minArgs, int maxArgs, std::string help, Handler handler) {
  bool spaced = std::any_of(name.begin(), name.end(), IsSpace);
  if (name.empty() || spaced || minArgs < 0 || (maxArgs != UNLIMITED && maxArgs < minArgs) || !handler) {
    Error("cannot register command \"" + name + "\": it needs a name without spaces, counts with 0 <= min <= max "
          "and a handler");
    return false;
  }
  Command command{{std::move(name), minArgs, maxArgs, std::move(help)}, std::move(handler)};
  // Replacing in place keeps names unique, so Find can stop at its first match. The new spelling,
  // counts and help text replace the old ones too.
  for (Command& existing : commands_)
    if (SameName(existing.info.name, command.info.name)) return existing = std::move(command), true;
  commands_.push_back(std::move(command));
  return true;
}

bool Console::RemoveCommand(std::string_view name) {
  return std::erase_if(commands_, [name](const Command& c) { return SameName(c.info.name, name); }) > 0;
}

bool Console::HasCommand(std::string_view name) const { return Find(name) != nullptr; }

std::vector<Console::CommandInfo> Console::Commands() const {
  std::vector<CommandInfo> out;
  for (const Command& c : commands_) out.push_back(c.info);
  std::sort(out.begin(), out.end(), [](const CommandInfo& a, const CommandInfo& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
  });
  return out;
}

const Console::Command* Console::Find(std::string_view name) const {
  for (const Command& c : commands_)
    if (SameName(c.info.name, name)) return &c;
  return nullptr;
}

// Quotes may open and close inside a word: ab"c d"e is the one word "abc de". A pair with nothing
// between gives an empty word, and an unclosed quote runs to the end of the line.
std::vector<std::string> Console::SplitLine(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // Only spaces were left; without this stop they would add an empty word at the end.
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    // A word ends at a space outside quotes; quotes themselves are dropped.
    for (; i < line.size() && (quoted || !IsSpace(line[i])); ++i) {
      if (line[i] == '"') quoted = !quoted;
      else word += line[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool Console::Run(std::string_view commandLine) {
  std::vector<std::string> words = SplitLine(commandLine);
  if (words.empty()) return false;
  // Echoed after the empty check, so blank lines leave no trace, and before the lookup, so an
  // error appears below the line that caused it.
  Log(LogKind::Input, std::string(commandLine));
  // Copied: the handler may replace or remove its own command.
  const Command* found = Find(words[0]);
  if (!found) {
    Error("unknown command \"" + words[0] + "\" (type help for the list)");
    return false;
  }
  Command command = *found;
  // The command's name is not counted: "goto Cake_3 7" has a count of 2.
  int count = static_cast<int>(words.size()) - 1;
  // Refers to the copy, so it stays valid in the catch blocks even if the handler removed the
  // command.
  const CommandInfo& info = command.info;
  if (count < info.minArgs || (info.maxArgs != UNLIMITED && count > info.maxArgs)) {
    Error(info.name + " takes " + CountText(info.minArgs, info.maxArgs) + " argument(s), not " +
          std::to_string(count));
    return false;
  }
  Arguments args;
  for (size_t i = 1; i < words.size(); ++i) args.push_back({std::move(words[i])});
  try {
    command.handler(args);
  } catch (const std::exception& e) {
    Error(info.name + " failed: " + e.what());
    return false;
  } catch (...) {
    Error(info.name + " failed");
    return false;
  }
  return true;
}

void Console::Log(LogKind kind, std::string text) {
  // Written before the text is moved into lines_. Trimming follows, so listeners never see more
  // than MAX_LINES lines.
  log::Info("Console: " + text);
  lines_.push_back({kind, std::move(text)});
  while (lines_.size() > MAX_LINES) lines_.pop_front();
  NotifyLogChanged();
}

void Console::Clear() {
  lines_.clear();
  NotifyLogChanged();
}

int Console::AddLogChangedListener(std::function<void()> listener) {
  // Ids are not handed out again after a removal, so an old id cannot remove someone else's
  // listener.
  int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Console::RemoveLogChangedListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Console::NotifyLogChanged() {
  // By id: a listener removed by an earlier one in this round is not called.
  std::vector<int> ids;
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& e) { return e.first == id; });
    if (it == listeners_.end() || !it->second) continue;
    // Copied because the listener may remove itself or add others, which could destroy or move the
    // stored function while it runs. A listener that logs starts a nested round, so it must not do
    // so unconditionally.
    std::function<void()> listener = it->second;
    listener();
  }
}

}  // namespace platform::console
