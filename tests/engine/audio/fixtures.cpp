/*
 * Builds sound files byte by byte, so the tests need no binary assets. Little-endian writers sit
 * at the bottom. Chunk frames a body with its id and size, Riff joins finished chunks under one
 * header, and Wave feeds a generated tone through both. The Ogg and Vorbis builders use the same
 * writers for container headers. OpenDevice prepares the SDL environment before it constructs a
 * device, and a global gtest environment turns console logging off.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/log/log.h"

namespace audio_test {

void PutLe16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFFu);
  PutLe16(out, v >> 16);
}

static void PutTag(Bytes& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

Bytes Chunk(std::string_view id, const Bytes& body) {
  Bytes out;
  PutTag(out, id);
  PutLe32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // The pad byte is not counted in the size field: a 3-byte body records size 3 but takes 12
  // bytes, header included.
  if (body.size() % 2) out.push_back(0);
  return out;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes inner;
  PutTag(inner, "WAVE");
  for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
  Bytes out;
  PutTag(out, "RIFF");
  // The size covers the "WAVE" tag as well as the chunks, so an empty list still gives 4.
  PutLe32(out, static_cast<std::uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

Bytes FormatBody(std::uint16_t encoding, int channels, int rate, int bits, int block) {
  // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes per frame, and at 22050 Hz a byte rate of
  // 88200.
  if (block == 0) block = channels * bits / 8;
  Bytes body;
  PutLe16(body, encoding);
  PutLe16(body, channels);
  PutLe32(body, rate);
  PutLe32(body, rate * block);
  PutLe16(body, block);
  PutLe16(body, bits);
  return body;
}

Bytes Wave(const WaveShape& shape) {
  Bytes samples;
  for (int f = 0; f < shape.frames; ++f) {
    double v = 0.25 * std::sin(2.0 * M_PI * 440.0 * f / shape.rate);
    for (int c = 0; c < shape.channels; ++c) {
      if (shape.isFloat) {
        float x = static_cast<float>(v);
        std::uint32_t raw;
        std::memcpy(&raw, &x, 4);
        PutLe32(samples, raw);
      } else if (shape.bits == 8) {
        // 8-bit WAV samples are unsigned around 128, so this tone swings between 96 and 160; the
        // 16-bit branch is signed and peaks at 8192.
        samples.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127)));
      } else {
        PutLe16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
      }
    }
  }
  return Riff({Chunk("fmt ", FormatBody(shape.isFloat ? 3 : 1, shape.channels, shape.rate, shape.bits)),
               Chunk("data", samples)});
}

Bytes OggPage(std::uint64_t granule, std::uint32_t serial, std::uint32_t sequence, const Bytes& body) {
  Bytes page;
  PutTag(page, "OggS");
  page.push_back(0);                         // version
  page.push_back(sequence == 0 ? 0x02 : 0);  // beginning of stream
  PutLe32(page, static_cast<std::uint32_t>(granule));
  PutLe32(page, static_cast<std::uint32_t>(granule >> 32));
  PutLe32(page, serial);
  PutLe32(page, sequence);
  PutLe32(page, 0);  // checksum: the length reader does not verify it
  // Each lacing value is a segment length, and one below 255 ends the packet. 600 bytes become
  // 255, 255, 90; 510 become 255, 255, 0. The count must fit one byte, so a body may hold at most
  // 65024 bytes.
  std::vector<std::uint8_t> lacing(body.size() / 255, 255);
  lacing.push_back(static_cast<std::uint8_t>(body.size() % 255));
  page.push_back(static_cast<std::uint8_t>(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), body.begin(), body.end());
  return page;
}

Bytes VorbisIdentification(int channels, int rate) {
  Bytes p;
  p.push_back(1);
  PutTag(p, "vorbis");
  PutLe32(p, 0);
  p.push_back(static_cast<std::uint8_t>(channels));
  PutLe32(p, rate);
  // Maximum, nominal and minimum bitrate, where zero means unset.
  PutLe32(p, 0);
  PutLe32(p, 128000);
  PutLe32(p, 0);
  p.push_back(0xB8);  // block sizes 256 / 2048
  p.push_back(1);     // framing bit
  return p;
}

std::string WriteFile(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
  return folder.Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::unique_ptr<engine::audio::AudioDevice> OpenDevice(engine::audio::Backend backend, int channels) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::audio::DeviceOptions options;
  options.backend = backend;
  options.initialChannels = channels;
  return std::make_unique<engine::audio::AudioDevice>(options);
}

const char* BackendName(engine::audio::Backend backend) {
  return backend == engine::audio::Backend::Sdl ? "Sdl" : "Headless";
}

namespace {

// Tests provoke load failures on purpose; their lines are checked through
// captures, so the console stays readable.
class QuietEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { platform::log::SetConsoleEnabled(false); }
};
// Initialised before main, so the environment is registered before the tests run; gtest owns and
// deletes it.
const auto* quietConsole = ::testing::AddGlobalTestEnvironment(new QuietEnvironment);

}  // namespace

}  // namespace audio_test
