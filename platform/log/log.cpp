/*
 * Sends each log line to the console, when level and settings allow, and to the registered sinks.
 * One process-wide state holds the settings and the sink list, and one mutex guards it. Write
 * settles the console output under that mutex but calls the sinks after releasing it. Capture
 * registers itself as a sink for its lifetime and keeps the lines for searching.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform::log {
namespace {

struct State {
  std::mutex mutex;  // SDK stand-ins may log from their own threads
  bool verbose = false;
  bool console = true;
  int nextId = 1;
  std::vector<std::pair<int, Sink>> sinks;
};

State& GetState() {
  static State state;
  return state;
}

// Severity differs from the enum's order: Important is declared after Warning but ranks below it,
// so AtLeast(Level::Warning) leaves Important lines out.
int Rank(Level level) {
  switch (level) {
    case Level::Info: return 0;
    case Level::Important: return 1;
    case Level::Warning: return 2;
    case Level::Error: return 3;
  }
  return 0;
}

}  // namespace

const char* LevelName(Level level) {
  switch (level) {
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Important: return "important";
    case Level::Error: return "error";
  }
  return "?";
}

void Write(Level level, std::string_view line) {
  State& s = GetState();
  std::vector<std::pair<int, Sink>> sinks;
  {
    // Held across the text, the newline and the flush, so lines from two threads cannot mix.
    std::lock_guard lock(s.mutex);
    bool quiet = (level == Level::Info || level == Level::Warning) && !s.verbose;
    if (s.console && !quiet) {
      FILE* out = level == Level::Error || level == Level::Warning ? stderr : stdout;
      std::fwrite(line.data(), 1, line.size(), out);
      std::fputc('\n', out);
      std::fflush(out);
    }
    // Sinks run from a copy, outside the lock: the mutex is not recursive, so a sink that logs or
    // adds a sink would otherwise deadlock.
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, line);
}

void SetVerbose(bool verbose) {
  std::lock_guard lock(GetState().mutex);
  GetState().verbose = verbose;
}

bool IsVerbose() {
  std::lock_guard lock(GetState().mutex);
  return GetState().verbose;
}

void SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(GetState().mutex);
  GetState().console = enabled;
}

int AddSink(Sink sink) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveSink(int id) {
  State& s = GetState();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

Capture::Capture() {
  // The sink holds this object's address, so the destructor has to remove it.
  id_ = AddSink([this](Level level, std::string_view line) { lines_.push_back({level, std::string(line)}); });
}

Capture::~Capture() { RemoveSink(id_); }

std::vector<std::string> Capture::AtLeast(Level level) const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (Rank(l.level) >= Rank(level)) out.push_back(l.text);
  return out;
}

bool Capture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int Capture::Count(std::string_view fragment) const {
  int n = 0;
  for (const Line& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace platform::log
