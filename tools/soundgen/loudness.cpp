#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/soundgen/soundgen.h"

namespace soundgen {
namespace {

constexpr size_t BLOCK_FRAMES = SAMPLE_RATE / 100;
constexpr double ABSOLUTE_GATE = 1e-7;  // -70 dBFS in energy
constexpr double RELATIVE_GATE = 0.01;  // 20 dB under the gated mean
// The most the limiter may take off the loudest peak while chasing the
// target; beyond that a clip stays quieter instead of sounding squashed.
constexpr double MAX_PEAK_REDUCTION_DB = 6.0;

}  // namespace

double ActiveRmsDb(const std::vector<float>& samples, int channels) {
  if (channels <= 0 || samples.empty()) return -std::numeric_limits<double>::infinity();
  size_t blockSamples = BLOCK_FRAMES * static_cast<size_t>(channels);
  std::vector<double> energies;
  for (size_t start = 0; start < samples.size(); start += blockSamples) {
    size_t end = std::min(samples.size(), start + blockSamples);
    double sum = 0.0;
    for (size_t i = start; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    double energy = sum / static_cast<double>(end - start);
    if (energy > ABSOLUTE_GATE) energies.push_back(energy);
  }
  if (energies.empty()) return -std::numeric_limits<double>::infinity();
  double mean = 0.0;
  for (double e : energies) mean += e;
  mean /= static_cast<double>(energies.size());
  double active = 0.0;
  size_t count = 0;
  for (double e : energies) {
    if (e > mean * RELATIVE_GATE) {
      active += e;
      ++count;
    }
  }
  return 10.0 * std::log10(active / static_cast<double>(count));
}

double PeakDb(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float x : samples) peak = std::max(peak, std::fabs(x));
  return peak > 0.0f ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

void LimitPeaks(std::vector<float>& samples, int channels, double limitDb, bool circular) {
  if (channels <= 0) return;
  auto ch = static_cast<size_t>(channels);
  size_t frames = samples.size() / ch;
  if (frames == 0) return;
  double limit = std::pow(10.0, limitDb / 20.0);
  std::vector<double> gain(frames, 1.0);
  bool any = false;
  for (size_t f = 0; f < frames; ++f) {
    double peak = 0.0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, static_cast<double>(std::fabs(samples[f * ch + c])));
    if (peak > limit) {
      gain[f] = limit / peak;
      any = true;
    }
  }
  if (!any) return;

  // The envelope never rises above the gain a frame needs, so no peak can pass;
  // the release pass lets it recover slowly after a peak, the attack pass
  // (run backwards) lowers it smoothly ahead of one.
  double release = std::exp(-1.0 / (0.080 * SAMPLE_RATE));
  double attack = std::exp(-1.0 / (0.002 * SAMPLE_RATE));
  int passes = circular ? 2 : 1;
  std::vector<double> env = gain;
  double prev = 1.0;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t f = 0; f < frames; ++f) {
      env[f] = std::min(env[f], 1.0 - (1.0 - prev) * release);
      prev = env[f];
    }
  }
  prev = 1.0;
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t f = frames; f-- > 0;) {
      env[f] = std::min(env[f], 1.0 - (1.0 - prev) * attack);
      prev = env[f];
    }
  }
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < ch; ++c) samples[f * ch + c] = static_cast<float>(samples[f * ch + c] * env[f]);
}

void NormaliseLoudness(Clip& clip, double targetRmsDb, double peakLimitDb) {
  double rms = ActiveRmsDb(clip.samples, clip.channels);
  if (!std::isfinite(rms)) return;
  double peak = PeakDb(clip.samples);
  double maxGainDb = peakLimitDb + MAX_PEAK_REDUCTION_DB - peak;
  // Limiting lowers the RMS, so search the gain that lands on the target
  // after limiting, always limiting the original (not an already limited copy).
  double gainDb = std::min(targetRmsDb - rms, maxGainDb);
  std::vector<float> shaped;
  for (int step = 0; step < 8; ++step) {
    shaped = clip.samples;
    auto gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& x : shaped) x *= gain;
    LimitPeaks(shaped, clip.channels, peakLimitDb, clip.loops);
    double error = targetRmsDb - ActiveRmsDb(shaped, clip.channels);
    if (std::fabs(error) < 0.05 || gainDb >= maxGainDb) break;
    gainDb = std::min(gainDb + error, maxGainDb);
  }
  clip.samples = std::move(shaped);
}

}  // namespace soundgen
