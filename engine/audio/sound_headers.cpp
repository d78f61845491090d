/*
 * Finds a sound's length in seconds from its headers. Both entry points wrap their input in a
 * source with the same Size and Window calls, and ReadFrom picks the WAV or Ogg parser by the
 * leading tags. The parsers walk chunks or pages by their stated sizes and skip over the samples.
 * A window may be overwritten by the next one, so whatever must outlast it is copied. Read faults
 * stay in FileSource until ReadLengthFromFile turns them into the result.
 */
#include "engine/audio/sound_headers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::audio::detail {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Where the parsers read from: the whole file in memory, or the file itself,
// a small window at a time. Window(at, n) gives up to n bytes from `at`
// (fewer at the end of the file), valid until the next call.
class MemorySource {
 public:
  explicit MemorySource(Bytes bytes) : bytes_(bytes) {}
  std::uint64_t Size() const { return bytes_.size(); }
  Bytes Window(std::uint64_t at, std::size_t n) {
    // Checked first so the subtraction below cannot wrap; a position past the end gives an empty
    // window.
    if (at >= bytes_.size()) return {};
    return bytes_.subspan(static_cast<std::size_t>(at), std::min<std::uint64_t>(n, bytes_.size() - at));
  }

 private:
  Bytes bytes_;
};

class FileSource {
 public:
  FileSource(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  std::uint64_t Size() const { return size_; }
  Bytes Window(std::uint64_t at, std::size_t n) {
    if (at >= size_) return {};
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - at)));
    if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) return Fault();
    std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    // A short read without a stream error is the end of the file and still returns what was read.
    if (got < buffer_.size() && std::ferror(file_)) return Fault();
    return Bytes(buffer_.data(), got);
  }
  const std::string& Error() const { return error_; }

 private:
  Bytes Fault() {
    // Only the first fault is kept, with errno read before another call can change it.
    if (error_.empty()) error_ = std::strerror(errno);
    return {};
  }
  std::FILE* file_;
  std::uint64_t size_;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

// The little-endian readers do no bounds checks; callers test the window's size first.
std::uint16_t Le16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

std::uint32_t Le32(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint64_t Le64(Bytes b, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(b, at)) | static_cast<std::uint64_t>(Le32(b, at + 4)) << 32;
}

bool Tag(Bytes b, std::size_t at, const char* tag) {
  std::size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

HeaderLength Fail(std::string why) { return {0.0f, std::move(why)}; }

constexpr std::uint16_t WAVE_PCM = 1;
constexpr std::uint16_t WAVE_FLOAT = 3;
constexpr std::uint16_t WAVE_ALAW = 6;
constexpr std::uint16_t WAVE_MULAW = 7;
constexpr std::uint16_t WAVE_EXTENSIBLE = 0xFFFE;

template <typename Source>
HeaderLength ReadWave(Source& src) {
  bool haveFormat = false, haveData = false, haveFact = false;
  std::uint16_t encoding = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0, factFrames = 0;
  std::uint64_t dataBytes = 0;

  const std::uint64_t size = src.Size();
  // Skips the RIFF tag, its size field and the WAVE tag, 4 bytes each.
  std::uint64_t pos = 12;
  while (pos + 8 <= size) {
    const std::vector<std::uint8_t> chunk = [&] {
      Bytes w = src.Window(pos, 8);
      return std::vector<std::uint8_t>(w.begin(), w.end());
    }();
    // A window shorter than asked ends the walk; if a read fault caused it, ReadLengthFromFile
    // reports that instead of the result made here.
    if (chunk.size() < 8) break;
    std::uint32_t declared = Le32(chunk, 4);
    std::uint64_t body = pos + 8;
    // A truncated last chunk counts for what is there, as decoders play it.
    std::uint64_t present = std::min<std::uint64_t>(declared, size - body);
    if (Tag(chunk, 0, "fmt ")) {
      if (present < 16) return Fail("the WAV format chunk is too short");
      Bytes f = src.Window(body, 40);
      if (f.size() < 16) break;
      encoding = Le16(f, 0);
      channels = Le16(f, 2);
      rate = Le32(f, 4);
      blockAlign = Le16(f, 12);
      bits = Le16(f, 14);
      if (encoding == WAVE_EXTENSIBLE) {
        // The 40-byte window can run on into the next chunk, so the chunk's own length is tested
        // as well.
        if (present < 40 || f.size() < 40) return Fail("the WAV extensible format chunk is too short");
        encoding = Le16(f, 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (Tag(chunk, 0, "fact") && present >= 4) {
      Bytes f = src.Window(body, 4);
      if (f.size() < 4) break;
      factFrames = Le32(f, 0);
      haveFact = true;
    } else if (Tag(chunk, 0, "data")) {
      dataBytes = present;
      haveData = true;
    }
    // A declared size of 5 moves on 6 bytes. The sum is 64-bit, so a huge size cannot wrap back
    // into the file; it ends the loop.
    pos = body + declared + (declared & 1u);  // chunks are padded to even sizes
  }

  if (!haveFormat) return Fail("the WAV file has no format chunk");
  if (!haveData) return Fail("the WAV file has no data chunk");
  if (channels == 0) return Fail("the WAV file has no channels");
  if (rate == 0) return Fail("the WAV sample rate is 0");
  if (blockAlign == 0) return Fail("the WAV block size is 0");

  std::uint64_t frames = 0;
  switch (encoding) {
    case WAVE_PCM:
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail("unsupported " + std::to_string(bits) + "-bit WAV samples");
      // Whole blocks only: 176402 bytes with 4-byte blocks are 44100 frames, one second at 44100
      // Hz.
      frames = dataBytes / blockAlign;
      break;
    case WAVE_FLOAT:
      if (bits != 32 && bits != 64) return Fail("unsupported " + std::to_string(bits) + "-bit WAV float samples");
      frames = dataBytes / blockAlign;
      break;
    case WAVE_ALAW:
    case WAVE_MULAW:
      frames = dataBytes / blockAlign;
      break;
    default:
      // Compressed encodings state their length in the fact chunk.
      if (!haveFact) return Fail("unsupported WAV encoding " + std::to_string(encoding));
      frames = factFrames;
  }
  return {static_cast<float>(static_cast<double>(frames) / rate), {}};
}

template <typename Source>
HeaderLength ReadOggVorbis(Source& src) {
  std::uint32_t rate = 0, serial = 0;
  std::uint64_t lastGranule = 0;
  const std::uint64_t size = src.Size();
  std::uint64_t pos = 0;
  while (pos + 27 <= size) {
    Bytes b = src.Window(pos, 27 + 255);  // the page header and its segment table
    if (b.size() < 27 || !Tag(b, 0, "OggS")) break;
    std::uint8_t segments = b[26];
    // With 2 segments of 255 and 45 bytes the header is 29 bytes and the body 300, so the next
    // page starts 329 bytes on.
    std::uint64_t header = 27 + segments;
    if (pos + header > size || b.size() < header) break;
    std::uint64_t bodyLength = 0;
    for (std::uint8_t i = 0; i < segments; ++i) bodyLength += b[27 + i];
    // A page cut short by truncation is not played, so its position is not used.
    if (pos + header + bodyLength > size) break;
    // Read out of b now, as the Window call for the first page's body may overwrite it.
    std::uint64_t granule = Le64(b, 6);
    std::uint32_t pageSerial = Le32(b, 14);
    // A zero rate means the first page is still to be read. It must hold the Vorbis identification
    // header, which gives the rate; its serial then filters out pages of other streams.
    if (rate == 0) {
      Bytes id = bodyLength >= 16 ? src.Window(pos + header, 16) : Bytes();
      if (id.size() < 16 || id[0] != 1 || !Tag(id, 1, "vorbis")) return Fail("not an Ogg Vorbis stream");
      rate = Le32(id, 12);
      if (rate == 0) return Fail("the Vorbis sample rate is 0");
      serial = pageSerial;
    } else if (pageSerial == serial && granule != ~std::uint64_t{0}) {
      // -1 marks a page on which no packet ends.
      lastGranule = granule;
    }
    pos += header + bodyLength;
  }
  if (rate == 0) return Fail("the Ogg stream has no complete first page");
  // For Vorbis the granule position counts samples per channel, so 96000 at 48000 Hz is 2 seconds.
  // A file with just the first page gives 0.
  return {static_cast<float>(static_cast<double>(lastGranule) / rate), {}};
}

template <typename Source>
HeaderLength ReadFrom(Source& src) {
  if (src.Size() == 0) return Fail("the file is empty");
  const std::vector<std::uint8_t> start = [&] {
    Bytes w = src.Window(0, 12);
    return std::vector<std::uint8_t>(w.begin(), w.end());
  }();
  // Tag checks the length itself, so a start of fewer than 12 bytes cannot match as a WAV.
  if (Tag(start, 0, "RIFF") && Tag(start, 8, "WAVE")) return ReadWave(src);
  if (Tag(start, 0, "OggS")) return ReadOggVorbis(src);
  return Fail("unrecognised sound format");
}

}  // namespace

HeaderLength ReadLength(Bytes bytes) {
  MemorySource src(bytes);
  return ReadFrom(src);
}

HeaderLength ReadLengthFromFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(std::strerror(errno));
  HeaderLength result;
  if (fseeko(file, 0, SEEK_END) != 0) {
    result = Fail(std::strerror(errno));
  } else {
    const off_t size = ftello(file);
    FileSource src(file, size > 0 ? static_cast<std::uint64_t>(size) : 0);
    result = ReadFrom(src);
    // The parsers see a failed read as an early end and may still produce a length or a misleading
    // error, so a recorded fault replaces their result.
    if (!src.Error().empty()) result = Fail(src.Error());
  }
  std::fclose(file);
  return result;
}

}  // namespace engine::audio::detail
