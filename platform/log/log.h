#pragma once
// The process-wide log sink. Every log line of the engine and the game ends here.
//
// Lines are written whole and start with their subsystem, so a test can find one line or fail on any warning:
// "Tag: message" in the engine, the platform and the game's modules ("Content: ...", "HTTP: ..."), while the
// maker's service layer keeps its Logger's own form "[Tag]message" ("[Boot]..."). Info and Warning lines reach
// the console only in verbose mode; Important goes to standard output and Error to standard error always.
// Captures (tests, the developer console) see every line, verbose or not.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Info, Warning, Important, Error };

const char* LevelName(Level level);

void Write(Level level, std::string_view line);
inline void Info(std::string_view line) { Write(Level::Info, line); }
inline void Warning(std::string_view line) { Write(Level::Warning, line); }
inline void Important(std::string_view line) { Write(Level::Important, line); }
inline void Error(std::string_view line) { Write(Level::Error, line); }

void SetVerbose(bool verbose);
bool IsVerbose();

// Mutes the console (tests that provoke errors on purpose); captures still see the lines.
void SetConsoleEnabled(bool enabled);

using Sink = std::function<void(Level, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

struct Line {
  Level level;
  std::string text;
};

// Collects every line written while it lives. Main thread only.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  // Lines of the given level or worse (Warning: warnings and errors).
  std::vector<std::string> AtLeast(Level level) const;
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace platform::log
