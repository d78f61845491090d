/*
 * Packs a clip into a 16-bit WAV image in memory: a 44-byte header, then the samples in stored
 * order, so several channels must already be interleaved. Numbers are split into bytes by
 * shifting, lowest first, whatever the host's byte order.
 */
#include <cmath>

#include "tools/soundgen/soundgen.h"

namespace soundgen {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xff));
}

// The array size admits only four-character tags; the terminating zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

int16_t ToPcm16(float x) {
  // NaN would slip through both comparisons below, so it becomes silence, as do infinities.
  if (!std::isfinite(x)) return 0;
  double clamped = x > 1.0f ? 1.0 : (x < -1.0f ? -1.0 : static_cast<double>(x));
  return static_cast<int16_t>(std::lround(clamped * 32767.0));
}

}  // namespace

std::vector<uint8_t> EncodeWav(const Clip& clip) {
  auto channels = static_cast<uint16_t>(clip.channels > 0 ? clip.channels : 1);
  auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts all that follows this field: 100 samples give 200 data bytes and 236 here.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // integer PCM
  Put16(out, channels);
  Put32(out, SAMPLE_RATE);
  Put32(out, SAMPLE_RATE * channels * 2u);
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float x : clip.samples) Put16(out, static_cast<uint16_t>(ToPcm16(x)));
  return out;
}

}  // namespace soundgen
