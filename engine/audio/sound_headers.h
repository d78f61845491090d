#pragma once
// Clip length from a file's headers alone, for playback without a device.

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

}  // namespace engine::audio::detail
