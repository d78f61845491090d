#include "engine/audio/sound_headers.h"

#include <algorithm>
#include <cstring>

namespace engine::audio::detail {
namespace {

using Bytes = std::span<const std::uint8_t>;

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

HeaderLength ReadWave(Bytes b) {
  bool haveFormat = false, haveData = false, haveFact = false;
  std::uint16_t encoding = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0, factFrames = 0;
  std::uint64_t dataBytes = 0;

  std::uint64_t pos = 12;
  while (pos + 8 <= b.size()) {
    std::uint32_t declared = Le32(b, pos + 4);
    std::uint64_t body = pos + 8;
    // A truncated last chunk counts for what is there, as decoders play it.
    std::uint64_t present = std::min<std::uint64_t>(declared, b.size() - body);
    if (Tag(b, pos, "fmt ")) {
      if (present < 16) return Fail("the WAV format chunk is too short");
      encoding = Le16(b, body);
      channels = Le16(b, body + 2);
      rate = Le32(b, body + 4);
      blockAlign = Le16(b, body + 12);
      bits = Le16(b, body + 14);
      if (encoding == WAVE_EXTENSIBLE) {
        if (present < 40) return Fail("the WAV extensible format chunk is too short");
        encoding = Le16(b, body + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (Tag(b, pos, "fact") && present >= 4) {
      factFrames = Le32(b, body);
      haveFact = true;
    } else if (Tag(b, pos, "data")) {
      dataBytes = present;
      haveData = true;
    }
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

HeaderLength ReadOggVorbis(Bytes b) {
  std::uint32_t rate = 0, serial = 0;
  std::uint64_t lastGranule = 0;
  std::uint64_t pos = 0;
  while (pos + 27 <= b.size() && Tag(b, pos, "OggS")) {
    std::uint8_t segments = b[pos + 26];
    std::uint64_t header = 27 + segments;
    if (pos + header > b.size()) break;
    std::uint64_t bodyLength = 0;
    for (std::uint8_t i = 0; i < segments; ++i) bodyLength += b[pos + 27 + i];
    // A page cut short by truncation is not played, so its position is not used.
    if (pos + header + bodyLength > b.size()) break;
    std::uint64_t body = pos + header;
    std::uint64_t granule = Le64(b, pos + 6);
    std::uint32_t pageSerial = Le32(b, pos + 14);
    if (rate == 0) {
      if (bodyLength < 16 || b[body] != 1 || !Tag(b, body + 1, "vorbis")) return Fail("not an Ogg Vorbis stream");
      rate = Le32(b, body + 12);
      if (rate == 0) return Fail("the Vorbis sample rate is 0");
      serial = pageSerial;
    } else if (pageSerial == serial && granule != ~std::uint64_t{0}) {
      // -1 marks a page on which no packet ends.
      lastGranule = granule;
    }
    pos += header + bodyLength;
  }
  if (rate == 0) return Fail("the Ogg stream has no complete first page");
  return {static_cast<float>(static_cast<double>(lastGranule) / rate), {}};
}

}  // namespace

HeaderLength ReadLength(Bytes bytes) {
  if (bytes.empty()) return Fail("the file is empty");
  if (Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "WAVE")) return ReadWave(bytes);
  if (Tag(bytes, 0, "OggS")) return ReadOggVorbis(bytes);
  return Fail("unrecognised sound format");
}

}  // namespace engine::audio::detail
