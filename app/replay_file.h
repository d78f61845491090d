#pragma once
// The replay file: a recorded run (--record) that --replay plays back.
//
// A text file of lines, versioned by its first line; the header comment
// the writer puts after it describes every line kind:
//
//   DOODLEWICK-REPLAY 1
//   arg TEXT              one option of the recorded command line, in order
//   seed N                the run's random seed
//   level NAME            the level played first ("" when unknown), for people
//   data NAME HEX         a file of the player's data folder as the run began
//                         (NAME relative to the folder)
//   ev F KIND ...         an input event applied at the start of frame F:
//                         down|move|up ID X Y, cancel ID, key CODE 0|1, text HEX,
//                         stick S X Y (a pad stick's deflection)
//   frame F DT HASH       frame F advanced DT seconds and left the state HASH
//   path P TEXT           object path number P (numbered from 0 in order)
//   obj P HASH            after the frame above, object P has HASH
//   gone P                after the frame above, object P no longer exists
//   end N                 the run ended after N frames; the last line
//
// Numbers are decimal, hashes 16 hex digits, DT, X and Y C hex floats (exact).
// Events of frame F come before its frame line; the object lines after it
// list only the objects that changed since the frame before.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace app {

struct RecordedEvent {
  uint64_t frame = 0;
  engine::InputSystem::RawEvent event;
};

struct ObjectChange {
  uint64_t frame = 0;
  uint32_t path = 0;
  bool gone = false;
  uint64_t hash = 0;
};

struct Recording {
  std::vector<std::string> args;
  uint64_t seed = 0;
  std::string level;
  std::vector<std::pair<std::string, std::string>> dataFiles;  // name, bytes
  std::vector<double> dt;         // per frame
  std::vector<uint64_t> hashes;   // per frame
  std::vector<RecordedEvent> events;  // in frame order
  std::vector<std::string> paths;
  std::vector<ObjectChange> changes;  // in frame order
};

// Writes a recording line by line as the run goes, so a run that is killed
// still leaves the frames it ran (without its end line).
class ReplayWriter {
 public:
  ReplayWriter() = default;
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  // Opens `path` and writes the header; false with `error` set on failure.
  bool Open(const std::string& path, std::string& error);
  void Arg(const std::string& arg);
  void Seed(uint64_t seed);
  void Level(const std::string& level);
  void Data(const std::string& name, const std::string& bytes);
  void Event(uint64_t frame, const engine::InputSystem::RawEvent& e);
  void Frame(uint64_t frame, double dt, uint64_t hash);
  void Path(uint32_t id, const std::string& path);
  void Object(uint32_t id, uint64_t hash);
  void Gone(uint32_t id);
  // Writes the end line and closes; false when a write failed on the way.
  bool Finish(uint64_t frames);

 private:
  std::FILE* file_ = nullptr;
};

// Reads a whole replay file. "" when it reads, else what is wrong with it
// (the line number too), without throwing on any content.
std::string ReadRecording(const std::string& path, Recording& out);

}  // namespace app
