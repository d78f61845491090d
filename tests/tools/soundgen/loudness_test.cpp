/*
 * Feeds synthesised signals with known levels to the loudness meter, the peak limiter and the
 * normaliser, and compares the results in decibels, where amplitude 1.0 is 0 dB. The signals come
 * from the small helpers at the top, and the expected levels from plain sine and decibel
 * arithmetic. The limiter and the normaliser change their input in place, so tests that compare
 * before and after keep a copy. The normaliser tests measure their results with ActiveRmsDb, so
 * they rely on the meter that the first two tests pin down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/soundgen/soundgen.h"

namespace {

constexpr double PI = 3.14159265358979323846;

std::vector<float> Sine(double amplitude, double hz, double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * soundgen::SAMPLE_RATE));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * PI * hz * static_cast<double>(i) / soundgen::SAMPLE_RATE));
  return out;
}

// Takes a by value, so the caller's vector stays as it was and calls can be nested.
std::vector<float> Join(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

float Peak(const std::vector<float>& s) {
  float peak = 0.0f;
  for (float x : s) peak = std::max(peak, std::fabs(x));
  return peak;
}

// Amplitude 0.5 gives about -6.02 dB; amplitude 0 gives minus infinity, which passes an
// upper-bound check.
double Db(double amplitude) { return 20.0 * std::log10(amplitude); }

}  // namespace

TEST(ActiveLoudness, MeasuresTheSoundingPartOnly) {
  // The RMS of a sine is its peak over the square root of two: 0.5 gives 0.354, about -9.03 dB.
  // The tail case would read about 7 dB lower if its two quiet seconds were averaged in with the
  // half second of tone.
  const double expected = Db(0.5 / std::sqrt(2.0));
  std::vector<float> tone = Sine(0.5, 440.0, 0.5);
  std::vector<float> silence(22050, 0.0f);
  struct Case {
    const char* what;
    std::vector<float> samples;
  } cases[] = {
      {"the tone alone", tone},
      {"padded with silence", Join(Join(silence, tone), silence)},
      {"followed by a tail 50 dB down", Join(tone, Sine(0.5 * 0.00316, 440.0, 2.0))},
  };
  for (const Case& c : cases) EXPECT_NEAR(soundgen::ActiveRmsDb(c.samples, 1), expected, 0.05) << c.what;
}

TEST(ActiveLoudness, TreatsChannelsAlikeAndSilenceAsMinusInfinity) {
  std::vector<float> mono = Sine(0.25, 300.0, 0.3);
  std::vector<float> stereo;
  for (float x : mono) stereo.insert(stereo.end(), {x, x});
  EXPECT_NEAR(soundgen::ActiveRmsDb(stereo, 2), soundgen::ActiveRmsDb(mono, 1), 0.01);
  // Compared with EXPECT_EQ because equal infinities compare equal, while a tolerance check would
  // subtract them and get NaN.
  const double minusInfinity = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(soundgen::ActiveRmsDb(std::vector<float>(1000, 0.0f), 1), minusInfinity);
  EXPECT_EQ(soundgen::ActiveRmsDb({}, 1), minusInfinity);
  EXPECT_EQ(soundgen::ActiveRmsDb(mono, 0), minusInfinity);
}

TEST(PeakLimiter, HoldsPeaksAndLeavesTheRestAlone) {
  std::vector<float> s = Sine(0.3, 200.0, 1.0);
  s[22050] = 1.5f;  // a spike in the middle
  std::vector<float> original = s;
  // The ceiling of -1 dB is amplitude 0.891, so the gain at the 1.5 spike has to fall to about
  // 0.59.
  soundgen::LimitPeaks(s, 1, -1.0, false);
  EXPECT_LE(Db(Peak(s)), -1.0 + 1e-4);
  // Far from the spike the signal is untouched...
  for (size_t i = 0; i < 11025; ++i) ASSERT_EQ(s[i], original[i]) << i;
  // ...and near it the gain moves smoothly, never jumping between samples.
  double lastGain = 1.0;
  for (size_t i = 20000; i < 30000; ++i) {
    // The gain is recovered by division, which means nothing at or near a zero crossing, so those
    // samples are skipped and lastGain carries over the gap.
    if (std::fabs(original[i]) < 0.05f) continue;
    double gain = s[i] / original[i];
    EXPECT_LT(std::fabs(gain - lastGain), 0.05) << i;
    lastGain = gain;
  }
}

TEST(PeakLimiter, WrapsItsEnvelopeAroundACircularClip) {
  std::vector<float> s = Sine(0.3, 200.0, 0.5);
  s.back() = 1.5f;
  std::vector<float> open = s, circular = s;
  soundgen::LimitPeaks(open, 1, -1.0, false);
  soundgen::LimitPeaks(circular, 1, -1.0, true);
  // Right after the seam the circular clip is still recovering from the peak
  // at its end; the open clip has never seen it.
  EXPECT_EQ(open[100], s[100]);
  // Demands at least 1% of gain reduction; s[100] must not be zero, or this strict comparison
  // could not hold.
  EXPECT_LT(std::fabs(circular[100]), std::fabs(s[100]) * 0.99f);
  EXPECT_LE(Db(Peak(circular)), -1.0 + 1e-4);
}

TEST(LoudnessNormaliser, BringsClipsToTheTargetWithinThePeakLimit) {
  std::vector<float> spiky = Sine(0.1, 330.0, 0.5);
  spiky[5000] = 0.9f;
  std::vector<float> square(22050);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 1.0f : -1.0f;
  struct Case {
    const char* what;
    std::vector<float> samples;
  } cases[] = {
      {"a quiet tone", Sine(0.01, 440.0, 0.5)},
      {"a full-scale square", square},
      {"a tone with one spike", spiky},
  };
  // The tone at 0.01 measures about -43 dB and needs 25 dB of gain, while the square at 0 dB needs
  // 18 dB of cut. The spiky tone needs about 5 dB of gain, which would lift its 0.9 spike to 1.6,
  // so it reaches the target only with the limiter at work.
  for (const Case& c : cases) {
    soundgen::Clip clip;
    clip.samples = c.samples;
    soundgen::NormaliseLoudness(clip, -18.0, -1.0);
    EXPECT_NEAR(soundgen::ActiveRmsDb(clip.samples, 1), -18.0, 0.1) << c.what;
    EXPECT_LE(Db(Peak(clip.samples)), -1.0 + 1e-4) << c.what;
  }
}

TEST(LoudnessNormaliser, StaysUnderTheTargetRatherThanCrushingPeaks) {
  // Sparse clicks: reaching -18 dB RMS would take far more than 6 dB of
  // limiting, so the clip ends quieter, with its clicks still clicks.
  soundgen::Clip clip;
  clip.samples.assign(44100, 0.0f);
  for (size_t i = 0; i < clip.samples.size(); i += 4410) clip.samples[i] = 0.05f;
  soundgen::NormaliseLoudness(clip, -18.0, -1.0);
  double rms = soundgen::ActiveRmsDb(clip.samples, 1);
  EXPECT_LT(rms, -18.5);
  EXPECT_LE(Db(Peak(clip.samples)), -1.0 + 1e-4);
  // Allows 6 dB of limiting plus 0.1 dB of tolerance. The clicks start at -26 dB, so this also
  // proves that they were raised by at least 18.9 dB.
  EXPECT_GE(Db(Peak(clip.samples)), -1.0 - 6.1);
}

TEST(LoudnessNormaliser, LeavesSilenceSilent) {
  soundgen::Clip clip;
  clip.samples.assign(1000, 0.0f);
  soundgen::NormaliseLoudness(clip);
  // Silence measures minus infinity, so a gain computed from it without a special case would be
  // infinite and turn zeros into NaN, which fails this comparison.
  for (float x : clip.samples) ASSERT_EQ(x, 0.0f);
}
