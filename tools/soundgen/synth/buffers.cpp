/*
 * Edits mono sample buffers in place and packs a finished one-shot into a Clip. Voices are summed
 * by MixAt, which lengthens the destination when needed. One-shots then pass through trimming and
 * fades, while loops are folded to an exact length by WrapInto.
 */
#include <algorithm>
#include <cmath>

#include "tools/soundgen/synth/dsp.h"

namespace soundgen {

void MixAt(Buffer& dst, const Buffer& src, size_t at, float gain) {
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void Scale(Buffer& buffer, float gain) {
  for (float& x : buffer) x *= gain;
}

void FadeIn(Buffer& buffer, double seconds) {
  size_t n = std::min(FramesFor(seconds), buffer.size());
  for (size_t i = 0; i < n; ++i) buffer[i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / n));
}

void FadeOut(Buffer& buffer, double seconds) {
  size_t n = std::min(FramesFor(seconds), buffer.size());
  size_t len = buffer.size();
  // Counting back from the end gives the last sample a gain of exactly zero.
  for (size_t j = 0; j < n; ++j)
    buffer[len - 1 - j] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * static_cast<double>(j) / n));
}

void TrimTail(Buffer& buffer, double belowPeakDb) {
  float peak = 0.0f;
  for (float x : buffer) peak = std::max(peak, std::fabs(x));
  if (peak <= 0.0f) {
    buffer.clear();
    return;
  }
  auto threshold = static_cast<float>(peak * DbGain(-belowPeakDb));
  size_t last = buffer.size();
  while (last > 0 && std::fabs(buffer[last - 1]) < threshold) --last;
  buffer.resize(last);
}

void WrapInto(Buffer& buffer, size_t loopFrames) {
  if (loopFrames == 0) return;
  // The modulo handles tails longer than one loop: with 100 loop frames, frame 250 lands on frame
  // 50.
  for (size_t i = loopFrames; i < buffer.size(); ++i) buffer[i % loopFrames] += buffer[i];
  buffer.resize(loopFrames, 0.0f);
}

Clip FinishOneShot(Buffer buffer, double fadeOutSeconds) {
  // Trim first: FadeOut works from the last sample, so trimming later would cut into the finished
  // fade.
  TrimTail(buffer, 50.0);
  FadeIn(buffer, 0.001);
  FadeOut(buffer, fadeOutSeconds);
  Clip clip;
  clip.samples = std::move(buffer);
  return clip;
}

}  // namespace soundgen
