#pragma once
// Clip length from a file's headers alone, for playback without a device and
// for clips whose samples are decoded only when first played.

#include <cstdint>
#include <span>
#include <string>

namespace engine::audio::detail {

struct HeaderLength {
  float seconds = 0.0f;
  std::string error;  // empty on success
};

// Reads a RIFF/WAVE or Ogg Vorbis file's headers (no decoding). Other formats,
// broken headers and WAV encodings whose length cannot be known without
// decoding give an error.
HeaderLength ReadLength(std::span<const std::uint8_t> bytes);
// The same from a file, reading only the headers: a few small reads for a
// WAV file, one per page for Ogg (every page header is walked). A file that
// cannot be opened or read gives the system's reason.
HeaderLength ReadLengthFromFile(const std::string& path);

}  // namespace engine::audio::detail
