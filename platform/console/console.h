#pragma once
// The developer console: a text shell for debug builds of the game. It keeps
// a list of named commands, each with a minimum and maximum argument count,
// a help text and a handler, runs command lines typed by the developer, and
// keeps a log of lines of a few kinds, each kind drawn in its own colour.
//
//   console.AddCommand("goto", 1, 2, "Go to level", [&](const Arguments& args) {
//     std::optional<int> number = args.size() > 1 ? args[1].AsInt() : std::optional<int>(-1);
//     if (!number) return console.Error("goto: the level number must be a whole number");
//     ...
//   });
//   console.Run("goto Cake_3 7");
//
// The built-in commands "help" (lists the commands) and "clear" (empties the
// log) are always there. Command names match without regard to ASCII case.
// Every change of the log notifies the listeners, which is how an on-screen
// log view stays current. Each line is also written to the process log as an
// information line "Console: <text>", so a headless run shows it with
// --verbose. Main thread only; nothing here throws to the caller: a handler
// that throws is reported as an error line.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::console {

enum class LogKind { Message, Warning, Error, Input, ShellMessage };

// The colour of a kind as 0xRRGGBB, for drawing the log.
std::uint32_t ColorOf(LogKind kind);
// The same as six upper-case hexadecimal digits ("FF5555").
std::string ColorHex(LogKind kind);

struct LogLine {
  LogKind kind = LogKind::Message;
  std::string text;
};

// One argument of a command line, as typed.
struct Argument {
  std::string text;

  // The argument as a whole decimal number (optional sign); nullopt when it
  // is anything else or out of range.
  std::optional<int> AsInt() const;
  std::optional<float> AsFloat() const;
};
using Arguments = std::vector<Argument>;
using Handler = std::function<void(const Arguments&)>;

// No upper limit on the argument count.
inline constexpr int UNLIMITED = -1;

class Console {
 public:
  // Oldest lines are dropped beyond this many, so a long session cannot grow
  // the log without bound.
  static constexpr std::size_t MAX_LINES = 1000;

  Console();
  // Handlers of the built-in commands point at this console.
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Registers a command; a later registration of the same name replaces the
  // earlier one. maxArgs may be UNLIMITED. False (and an error line) for an
  // empty name, a name with spaces or counts that make no sense.
  bool AddCommand(std::string name, int minArgs, int maxArgs, std::string help, Handler handler);
  bool RemoveCommand(std::string_view name);
  bool HasCommand(std::string_view name) const;

  struct CommandInfo {
    std::string name;
    int minArgs = 0;
    int maxArgs = 0;
    std::string help;
  };
  // Every command, sorted by name without regard to case.
  std::vector<CommandInfo> Commands() const;

  // Runs one command line: the first word names the command, the rest are
  // its arguments (split at spaces; "double quotes" keep spaces inside one
  // argument). The line is echoed as an Input line. An unknown command, a
  // wrong argument count or a throwing handler gives an Error line and
  // false; an empty line does nothing and returns false.
  bool Run(std::string_view commandLine);

  void Log(LogKind kind, std::string text);
  void Print(std::string text) { Log(LogKind::ShellMessage, std::move(text)); }
  void Error(std::string text) { Log(LogKind::Error, std::move(text)); }
  const std::deque<LogLine>& Lines() const { return lines_; }
  void Clear();

  // Called after every change of the log (a line added, the log cleared).
  // Returns an id for RemoveLogChangedListener. A listener may add or
  // remove listeners: a removed one is not called again, an added one is
  // called from the next change on.
  int AddLogChangedListener(std::function<void()> listener);
  void RemoveLogChangedListener(int id);

  // Splits a command line into words as Run does.
  static std::vector<std::string> SplitLine(std::string_view commandLine);

 private:
  struct Command {
    CommandInfo info;
    Handler handler;
  };
  const Command* Find(std::string_view name) const;
  void NotifyLogChanged();

  std::vector<Command> commands_;
  std::deque<LogLine> lines_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace platform::console
