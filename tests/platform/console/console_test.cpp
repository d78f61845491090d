/*
 * Drives a Console through Run, Print, Error and Clear, then checks what the handlers received and
 * what the log holds. Tests that need a Console build their own, so commands, listeners and lines
 * do not carry over. Texts picks the lines of one kind out of the log, which keeps echoed input,
 * errors and command output apart. The last tests cover colours, number parsing and the echo to
 * the process log.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/console/console.h"
#include "platform/log/log.h"

using platform::console::Arguments;
using platform::console::Console;
using platform::console::LogKind;

namespace {

// Keeps the order of the log, so tests can compare the whole vector; a kind with no lines gives an
// empty one.
std::vector<std::string> Texts(const Console& console, LogKind kind) {
  std::vector<std::string> out;
  for (const auto& line : console.Lines())
    if (line.kind == kind) out.push_back(line.text);
  return out;
}

}  // namespace

TEST(DeveloperConsole, RunsCommandsWithTheirArguments) {
  Console console;
  std::vector<std::string> received;
  console.AddCommand("goto", 1, 2, "Go to level", [&](const Arguments& args) {
    // The handler runs twice in this test; without clearing, the second check would also see the
    // arguments of the first call.
    received.clear();
    for (const auto& a : args) received.push_back(a.text);
  });

  EXPECT_TRUE(console.Run("goto Cake_3 7"));
  EXPECT_EQ(received, (std::vector<std::string>{"Cake_3", "7"}));
  EXPECT_TRUE(console.Run("  GOTO   \"two words\"  "));  // names match in any case; quotes keep spaces
  EXPECT_EQ(received, (std::vector<std::string>{"two words"}));
  // The echo keeps each line as typed, with its spaces, quotes and case, not the parsed words.
  EXPECT_EQ(Texts(console, LogKind::Input), (std::vector<std::string>{"goto Cake_3 7", "  GOTO   \"two words\"  "}));
}

TEST(DeveloperConsole, RefusesWrongArgumentCountsAndUnknownCommands) {
  struct Case {
    const char* line;
    bool runs;
  };
  const Case cases[] = {
      {"pick", false}, {"pick a", true}, {"pick a b", true}, {"pick a b c", false}, {"nothing", false}, {"   ", false},
  };
  for (const Case& c : cases) {
    // A fresh console for each case lets the error count start from zero.
    Console console;
    int calls = 0;
    console.AddCommand("pick", 1, 2, "Pick", [&](const Arguments&) { ++calls; });
    EXPECT_EQ(console.Run(c.line), c.runs) << c.line;
    EXPECT_EQ(calls, c.runs ? 1 : 0) << c.line;
    // A blank line does not run, yet is no error either: "   " leaves no error line, while
    // "nothing" leaves one.
    bool blank = std::string(c.line).find_first_not_of(' ') == std::string::npos;
    EXPECT_EQ(Texts(console, LogKind::Error).size(), c.runs || blank ? 0u : 1u) << c.line;
  }
}

TEST(DeveloperConsole, ReportsAThrowingHandlerAsAnError) {
  Console console;
  console.AddCommand("boom", 0, 0, "Fails", [](const Arguments&) { throw std::runtime_error("no level"); });
  // The exception must stop inside Run, which turns it into a false result and one error line
  // carrying its text.
  EXPECT_FALSE(console.Run("boom"));
  ASSERT_EQ(Texts(console, LogKind::Error).size(), 1u);
  EXPECT_NE(Texts(console, LogKind::Error)[0].find("no level"), std::string::npos);
}

TEST(DeveloperConsole, ReplacesACommandOfTheSameNameAndListsCommandsWithHelp) {
  Console console;
  int which = 0;
  console.AddCommand("next", 0, 0, "first", [&](const Arguments&) { which = 1; });
  console.AddCommand("Next", 0, 0, "Go to next level", [&](const Arguments&) { which = 2; });
  // Refused for the space in the name; the next one because its least argument count, 2, exceeds
  // its greatest, 1.
  EXPECT_FALSE(console.AddCommand("two words", 0, 0, "bad", [](const Arguments&) {}));
  EXPECT_FALSE(console.AddCommand("bad", 2, 1, "bad", [](const Arguments&) {}));
  console.Run("next");
  EXPECT_EQ(which, 2);

  console.Clear();
  console.Run("help");
  std::vector<std::string> printed = Texts(console, LogKind::ShellMessage);
  // The built-in commands are listed too, and case does not affect the order: by bytes "Next"
  // would come before "clear".
  EXPECT_EQ(printed, (std::vector<std::string>{"clear: Clear the log", "help: List the commands",
                                               "Next: Go to next level"}));
}

TEST(DeveloperConsole, NotifiesListenersOfEveryLogChange) {
  Console console;
  int first = 0, second = 0;
  // Declared before the first listener, which captures it by reference; its real value arrives
  // only when the second listener is added.
  int secondId = 0;
  console.AddLogChangedListener([&] {
    ++first;
    if (first == 2) console.RemoveLogChangedListener(secondId);
  });
  secondId = console.AddLogChangedListener([&] { ++second; });

  console.Print("one");
  console.Error("two");  // the first listener removes the second before it is called
  console.Clear();
  // Three changes reach the first listener; the second hears only "one", as it is removed during
  // the second notification.
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(console.Lines().empty());
}

TEST(DeveloperConsole, KeepsTheNewestLinesOnly) {
  Console console;
  // Lines are numbered from 0, so the five surplus ones dropped are "0" to "4" and "5" becomes the
  // oldest.
  for (size_t i = 0; i < Console::MAX_LINES + 5; ++i) console.Print(std::to_string(i));
  ASSERT_EQ(console.Lines().size(), Console::MAX_LINES);
  EXPECT_EQ(console.Lines().front().text, "5");
  EXPECT_EQ(console.Lines().back().text, std::to_string(Console::MAX_LINES + 4));
}

TEST(DeveloperConsole, GivesEachKindItsOwnColour) {
  std::set<std::uint32_t> colours;
  for (LogKind kind : {LogKind::Message, LogKind::Warning, LogKind::Error, LogKind::Input, LogKind::ShellMessage}) {
    colours.insert(platform::console::ColorOf(kind));
    std::string hex = platform::console::ColorHex(kind);
    EXPECT_EQ(hex.size(), 6u);
    // Six digits that read back to the same number also mean that ColorOf uses no bits above the
    // lowest 24.
    EXPECT_EQ(std::stoul(hex, nullptr, 16), platform::console::ColorOf(kind));
  }
  // The set merges equal colours, so five entries mean that no two kinds share one.
  EXPECT_EQ(colours.size(), 5u);
}

TEST(DeveloperConsole, ReadsWholeNumberArgumentsStrictly) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {{"7", 7},           {"-3", -3},         {"+4", 4},         {"0", 0},
                        {"7x", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt},
                        {"99999999999", std::nullopt}, {"+", std::nullopt}};
  // The whole text must be a number that fits an int: "7x" is not cut to 7, and 99999999999 is
  // refused rather than wrapped.
  for (const Case& c : cases) EXPECT_EQ(platform::console::Argument{c.text}.AsInt(), c.value) << c.text;
}

TEST(DeveloperConsole, EchoesLinesToTheProcessLog) {
  platform::log::Capture capture;
  Console console;
  console.Print("Cake_3");
  EXPECT_TRUE(capture.Contains("Console: Cake_3"));
  EXPECT_TRUE(capture.AtLeast(platform::log::Level::Warning).empty());
}
