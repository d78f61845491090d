/*
 * Writes and reads the text form of a recording, one item a line with its kind as the first word.
 * ReplayWriter prints lines in the order it is called, and its write errors surface in Finish.
 * ReadRecording takes the whole file into memory, converts the lines with strict helpers and stops
 * at the first fault with a text that names the place. Order carries meaning: events stand before
 * the frame they belong to, object changes after it, and a path is named before it is used.
 */
#include "app/replay_file.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/fs/fs.h"

namespace app {
namespace {

constexpr const char* MAGIC = "DOODLEWICK-REPLAY";
constexpr int VERSION = 1;
// A run of hours at 60 frames a second stays far below this.
constexpr size_t MAX_FILE_BYTES = size_t{1} << 30;

constexpr const char* HEADER_COMMENT =
    "# A recorded run of doodlewick: play it back with --replay FILE.\n"
    "# arg TEXT: an option of the recorded command line; seed N; level NAME;\n"
    "# data NAME HEX: a file of the player's data folder at the start;\n"
    "# ev F down|move|up ID X Y | cancel ID | key CODE 0|1 | text HEX: input applied at frame F;\n"
    "# frame F DT HASH: frame F advanced DT seconds and left the state HASH;\n"
    "# path P TEXT, obj P HASH, gone P: objects changed by the frame above;\n"
    "# end N: the run ended after N frames.\n";

std::string Hex(const std::string& bytes) {
  static const char* DIGITS = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, because a negative char shifted right would give an index below 0. The byte 175
  // gives the digits 10 and 15, "af".
  for (unsigned char c : bytes) {
    out += DIGITS[c >> 4];
    out += DIGITS[c & 15];
  }
  return out;
}

// Takes small letters alone, the form the writer prints; capitals give -1 like other characters.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool FromHex(const std::string& text, std::string& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool ToU64(const std::string& text, uint64_t& out) {
  // The largest 64-bit value has 20 digits, so longer text is refused even if it is padded with
  // zeros; a 20-digit number above the maximum is caught by errno.
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// Sixteen digits of 4 bits fill the 64 bits exactly, so the value cannot overflow.
bool ToHash(const std::string& text, uint64_t& out) {
  if (text.size() != 16) return false;
  out = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return false;
    out = out * 16 + static_cast<uint64_t>(d);
  }
  return true;
}

// strtod also reads the hexadecimal form that %a writes, such as 0x1p-1 for 0.5, which brings a
// double back bit for bit.
bool ToFloat(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}

bool ToInt(const std::string& text, int& out) {
  bool negative = !text.empty() && text[0] == '-';
  uint64_t v = 0;
  // The limit of a million keeps the cast and the minus sign within an int. A lone "-" leaves an
  // empty text, which ToU64 refuses.
  if (!ToU64(negative ? text.substr(1) : text, v) || v > 1000000) return false;
  out = negative ? -static_cast<int>(v) : static_cast<int>(v);
  return true;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  // Runs of white space count as one gap, so no empty word comes out; text that may hold spaces is
  // cut from the line itself instead.
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

using Kind = engine::InputSystem::RawEvent::Kind;

// A path inside a folder: relative, no empty, "." or ".." parts.
bool IsPlainRelativePath(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  std::istringstream parts(name);
  for (std::string part; std::getline(parts, part, '/');)
    if (part.empty() || part == "." || part == "..") return false;
  // getline yields no empty part after a final slash, so "a/" would pass the loop and needs this
  // test; "a//b" already failed in it.
  return name.back() != '/';
}

// Parses the words of an "ev" line after its frame; "" or what is wrong.
std::string ReadEvent(const std::vector<std::string>& w, engine::InputSystem::RawEvent& e) {
  const std::string& kind = w[2];
  if (kind == "down" || kind == "move" || kind == "up") {
    double x = 0, y = 0;
    if (w.size() != 6 || !ToInt(w[3], e.id) || !ToFloat(w[4], x) || !ToFloat(w[5], y))
      return "a pointer event needs an id and a finite position";
    e.kind = kind == "down" ? Kind::Down : kind == "move" ? Kind::Move : Kind::Up;
    e.down = e.kind == Kind::Down;
    e.position = {static_cast<float>(x), static_cast<float>(y)};
    return "";
  }
  if (kind == "cancel") {
    if (w.size() != 4 || !ToInt(w[3], e.id)) return "a cancel needs a pointer id";
    e.kind = Kind::Cancel;
    return "";
  }
  if (kind == "key") {
    int code = 0;
    if (w.size() != 5 || !ToInt(w[3], code) || code <= 0 || code >= static_cast<int>(engine::KeyCode::Count) ||
        (w[4] != "0" && w[4] != "1"))
      return "a key event needs a key code and 0 or 1";
    e.kind = Kind::Key;
    e.key = static_cast<engine::KeyCode>(code);
    e.down = w[4] == "1";
    return "";
  }
  if (kind == "text") {
    if (w.size() != 4 || !FromHex(w[3], e.text) || e.text.empty()) return "a text event needs its bytes in hex";
    e.kind = Kind::Text;
    return "";
  }
  return "\"" + kind + "\" is not an event kind";
}

}  // namespace

// ---- writing -----------------------------------------------------------------

ReplayWriter::~ReplayWriter() {
  // Without Finish the file has no end line, and ReadRecording then reports it as cut short.
  if (file_) std::fclose(file_);
}

bool ReplayWriter::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the replay file \"" + path + "\"";
    return false;
  }
  std::fprintf(file_, "%s %d\n%s", MAGIC, VERSION, HEADER_COMMENT);
  return true;
}

// The line writers use file_ unchecked, so they need an Open that succeeded and must not run after
// Finish.
void ReplayWriter::Arg(const std::string& arg) { std::fprintf(file_, "arg %s\n", arg.c_str()); }
void ReplayWriter::Seed(uint64_t seed) { std::fprintf(file_, "seed %" PRIu64 "\n", seed); }
void ReplayWriter::Level(const std::string& level) { std::fprintf(file_, "level %s\n", level.c_str()); }
void ReplayWriter::Data(const std::string& name, const std::string& bytes) {
  std::fprintf(file_, "data %s %s\n", name.c_str(), Hex(bytes).c_str());
}

void ReplayWriter::Event(uint64_t frame, const engine::InputSystem::RawEvent& e) {
  switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
      // A float widens to double without loss and %a prints it exactly, so the reader's cast gives
      // back the same float.
      std::fprintf(file_, "ev %" PRIu64 " %s %d %a %a\n", frame,
                   e.kind == Kind::Down ? "down" : e.kind == Kind::Move ? "move" : "up", e.id,
                   static_cast<double>(e.position.x), static_cast<double>(e.position.y));
      break;
    case Kind::Cancel: std::fprintf(file_, "ev %" PRIu64 " cancel %d\n", frame, e.id); break;
    case Kind::Key:
      std::fprintf(file_, "ev %" PRIu64 " key %d %d\n", frame, static_cast<int>(e.key), e.down ? 1 : 0);
      break;
    case Kind::Text: std::fprintf(file_, "ev %" PRIu64 " text %s\n", frame, Hex(e.text).c_str()); break;
  }
}

void ReplayWriter::Frame(uint64_t frame, double dt, uint64_t hash) {
  std::fprintf(file_, "frame %" PRIu64 " %a %016" PRIx64 "\n", frame, dt, hash);
}
void ReplayWriter::Path(uint32_t id, const std::string& path) { std::fprintf(file_, "path %u %s\n", id, path.c_str()); }
void ReplayWriter::Object(uint32_t id, uint64_t hash) { std::fprintf(file_, "obj %u %016" PRIx64 "\n", id, hash); }
void ReplayWriter::Gone(uint32_t id) { std::fprintf(file_, "gone %u\n", id); }

bool ReplayWriter::Finish(uint64_t frames) {
  if (!file_) return false;
  std::fprintf(file_, "end %" PRIu64 "\n", frames);
  bool ok = !std::ferror(file_);
  // fclose writes out what is still buffered and can fail on a full disk, so it is called whatever
  // ferror said and its result counts. Clearing file_ keeps the destructor from closing it twice.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

// ---- reading -----------------------------------------------------------------

std::string ReadRecording(const std::string& path, Recording& out) {
  // Clears what an earlier load left. After a fault, out can hold the lines read up to it, so it
  // is complete just when "" comes back.
  out = {};
  std::optional<std::string> text = platform::fs::ReadFile(path, MAX_FILE_BYTES);
  if (!text) return "cannot read \"" + path + "\" (missing, unreadable or larger than 1 GiB)";
  std::istringstream in(*text);
  std::string line;
  size_t number = 0;
  auto fault = [&](const std::string& what) { return path + " line " + std::to_string(number) + ": " + what; };

  if (!std::getline(in, line)) return path + " is empty";
  ++number;
  std::vector<std::string> magic = Split(line);
  uint64_t version = 0;
  if (magic.size() != 2 || magic[0] != MAGIC || !ToU64(magic[1], version)) return path + " is not a replay file";
  if (version != VERSION)
    return path + " is a replay of version " + magic[1] + "; this build reads version " + std::to_string(VERSION);

  bool ended = false;
  bool framesBegan = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (ended) return fault("text after the end line");
    std::vector<std::string> w = Split(line);
    if (w.empty()) continue;  // only spaces: as blank as an empty line
    const std::string& kind = w[0];
    // The number of frames read is also the number of the frame due next; the event, frame and end
    // lines below are checked against it.
    uint64_t frames = out.dt.size();
    if (kind == "arg" || kind == "level") {
      // Cut from the line, not from its words, to keep spaces inside the text. The length test
      // guards substr: a bare "level" has 5 characters, and a cut at 6 would throw.
      std::string rest = line.size() > kind.size() + 1 ? line.substr(kind.size() + 1) : "";
      if (framesBegan) return fault(kind + " after the first frame");
      (kind == "arg" ? out.args.emplace_back() : out.level) = rest;
      if (kind == "arg" && rest.empty()) return fault("an empty option");
    } else if (kind == "seed") {
      if (framesBegan || w.size() != 2 || !ToU64(w[1], out.seed)) return fault("the seed is not a whole number");
    } else if (kind == "data") {
      std::string bytes;
      // An empty file is written as a name with nothing after it, which splits into two words; the
      // missing hex then stands for no bytes.
      if (framesBegan || w.size() < 2 || w.size() > 3 || !FromHex(w.size() == 3 ? w[2] : "", bytes))
        return fault("a data line needs a file name and its bytes in hex");
      if (!IsPlainRelativePath(w[1])) return fault("the data file name \"" + w[1] + "\" leaves the data folder");
      out.dataFiles.emplace_back(w[1], std::move(bytes));
    } else if (kind == "ev") {
      uint64_t frame = 0;
      RecordedEvent e;
      if (w.size() < 3 || !ToU64(w[1], frame)) return fault("an event needs a frame and a kind");
      // Holds events to the frame order that lets the replayer use a single forward cursor.
      if (frame != frames) return fault("an event of frame " + w[1] + " stands before frame " + std::to_string(frames));
      if (std::string bad = ReadEvent(w, e.event); !bad.empty()) return fault(bad);
      e.frame = frame;
      out.events.push_back(std::move(e));
      framesBegan = true;
    } else if (kind == "frame") {
      uint64_t frame = 0, hash = 0;
      double dt = 0;
      if (w.size() != 4 || !ToU64(w[1], frame) || !ToFloat(w[2], dt) || !ToHash(w[3], hash))
        return fault("a frame needs its number, a finite time step and a 16-digit hash");
      if (frame != frames) return fault("frame " + w[1] + " where frame " + std::to_string(frames) + " was due");
      if (dt < 0 || dt > 3600) return fault("the time step " + w[2] + " is out of range");
      out.dt.push_back(dt);
      out.hashes.push_back(hash);
      framesBegan = true;
    } else if (kind == "path") {
      uint64_t id = 0;
      if (w.size() < 3 || !ToU64(w[1], id) || id != out.paths.size())
        return fault("a path needs the next path number and its text");
      // Position 4 is the space after "path", so the search from 5 finds the one after the number.
      // In "path 3 a b" that is 6, and the text from 7 on is "a b".
      out.paths.push_back(line.substr(line.find(' ', 5) + 1));
    } else if (kind == "obj" || kind == "gone") {
      uint64_t id = 0, hash = 0;
      bool gone = kind == "gone";
      if (w.size() != (gone ? 2u : 3u) || !ToU64(w[1], id) || (!gone && !ToHash(w[2], hash)))
        return fault("an object line needs a path number" + std::string(gone ? "" : " and a 16-digit hash"));
      // The replayer's report indexes paths by this id without a check of its own.
      if (id >= out.paths.size()) return fault("path " + w[1] + " was never named");
      if (frames == 0) return fault("an object line before the first frame");
      // Object lines follow their frame line, which has already raised the count: after frame 0 it
      // is 1, so the change belongs to frame 0.
      out.changes.push_back({frames - 1, static_cast<uint32_t>(id), gone, hash});
    } else if (kind == "end") {
      uint64_t n = 0;
      if (w.size() != 2 || !ToU64(w[1], n) || n != frames)
        return fault("the end line does not count the " + std::to_string(frames) + " frames read");
      ended = true;
    } else {
      return fault("\"" + kind + "\" is not a line of a replay file");
    }
  }
  // The writer puts the end line last, so its absence shows that the recording stopped early even
  // if the lines before it are in order.
  if (!ended) return path + " ends after " + std::to_string(out.dt.size()) + " frames without its end line (cut short?)";
  if (out.dt.empty()) return path + " holds no frame";
  return "";
}

}  // namespace app
