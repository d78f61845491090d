#pragma once
// Sound files built in memory or in a temporary folder, and devices opened
// the way the tests need them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "tests/support/support.h"

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;

void PutLe16(Bytes& out, std::uint32_t v);
void PutLe32(Bytes& out, std::uint32_t v);

// One RIFF chunk: id, size, body, pad byte when the size is odd.
Bytes Chunk(std::string_view id, const Bytes& body);
// "RIFF" size "WAVE" followed by the given chunks.
Bytes Riff(const std::vector<Bytes>& chunks);
// A 16-byte format chunk body; block 0 means whole bytes per frame.
Bytes FormatBody(std::uint16_t encoding, int channels, int rate, int bits, int block = 0);

struct WaveShape {
  int rate = 22050;
  int channels = 1;
  int bits = 16;
  bool isFloat = false;
  int frames = 11025;
};
// A playable WAV holding a quiet sine tone.
Bytes Wave(const WaveShape& shape);

// An Ogg page of one logical stream.
Bytes OggPage(std::uint64_t granule, std::uint32_t serial, std::uint32_t sequence, const Bytes& body);
// The 30-byte Vorbis identification packet.
Bytes VorbisIdentification(int channels, int rate);

using testsupport::TempFolder;
// Writes the bytes to name in the folder; the file's full path.
std::string WriteFile(const TempFolder& folder, const std::string& name, const Bytes& bytes);

// A device of the given backend. SDL uses the dummy driver unless the
// environment names another, so the tests never need a sound card.
std::unique_ptr<engine::audio::AudioDevice> OpenDevice(engine::audio::Backend backend, int channels = 32);

const char* BackendName(engine::audio::Backend backend);

}  // namespace audio_test
